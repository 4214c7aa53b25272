#!/usr/bin/env python3
"""What the run command tells a newcomer, from its start to the power key.

output_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with a
root of its own, waits for the log-in screen and for the line about the data
manager of the factory settings, presses the power key (scripts/board.sh) and
waits for the shutdown; then reads what the run command printed: the network
line says what the refused server means for the person at the PC, no debug
line of the Wi-Fi module's start stands in it, and the shutdown ends without
the shell's "Killed" line or a frame-buffer request reported failed. Needs
DISPLAY (gui-run.sh gives a private one).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)

NETWORK = ("not contacted: on a PC only servers on this machine are reached "
           "(set its address to 127.0.0.1 on the network page to use one here)")


def main():
    with w.program("output_walk_") as (run, root, _, log):
        w.wait_for(lambda: "service log-in:" in w.read_log(log) or run.poll() is not None, 60,
                   "the provisioned log-ins")
        w.on_screen(w.LOGIN, "the log-in screen", 60)
        w.shot("login")
        # The factory settings name a data manager on the clinic's network;
        # the network thread tries it soon after the start.
        w.wait_for(lambda: "network: data manager " in w.read_log(log), 60, "the data manager's line")
        w.script(root, "board", "power-key")
        w.wait_for(lambda: run.poll() is not None, 30, "the shutdown")
        text = w.read_log(log)
        lines = text.splitlines()
        if run.returncode != 0:
            w.fail("the run command ended %s:\n%s" % (run.returncode, text))
        if "shut down: the power board cut the power" not in lines:
            w.fail("no orderly shutdown:\n" + text)
        bad = [line for line in lines if "Killed" in line or "+++" in line or "rsi_" in line
               or "under a root prefix" in line or "frame-buffer request" in line]
        if bad:
            w.fail("lines a newcomer does not need:\n" + "\n".join(bad))
        network = [line for line in lines if line.startswith("network: data manager ")]
        if len(network) != 1 or not network[0].endswith(NETWORK):
            w.fail("the data manager's line: %r" % network)
        print("walk done: %d lines, %s" % (len(lines), network[0]), flush=True)


if __name__ == "__main__":
    main()
