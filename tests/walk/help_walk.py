#!/usr/bin/env python3
"""The help videos through the real program and the real player.

help_walk.py SOURCE BUILD ROAD: starts scripts/run.sh on BUILD's programs with
a root of its own, logs in with the printed service password, opens the help
screen with the status bar's help button and plays one road:
  play     the ampoule clip plays in the player's video area: it waits paused
           (the player says so, asked through its FIFO, and the picture stands
           still), plays after the pause/play button (the player says so and
           the picture changes), is paused again after a second press, and the
           forward and backward buttons move the paused picture to the next
           scene and back; Stop ends the player process (and no other program
           of its name) and removes the FIFO, the help screen is back, and its
           Return leaves it with no player left; a clip started again ends
           with the program when the power key shuts it down; the player's
           own lines are in its log, none on the run command's terminal
  missing  the root's player program taken away: a clip gives a box saying it
           cannot be played, and after its OK the help screen is back with no
           player
Saves a screenshot of each step (QUVO_SCREENSHOT_DIR). Needs DISPLAY
(gui-run.sh gives a private one).
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)

SOURCE, BUILD, ROAD = sys.argv[1], sys.argv[2], sys.argv[3]

HELP_BUTTON = (770, 455)  # the status bar's help button
AMPOULE = (490, 140)      # the help screen's ampoule clip
RETURN = (690, 372)       # the help screen's Return
# The player's control bar: pause/play, forward, backward, stop.
PAUSE, FORWARD, BACKWARD, STOP = (355, 455), (455, 455), (255, 455), (555, 455)
# The video area (10, 75, 400 x 240) and, inside it, the clip's scene counter
# ("1 / 6" ...), clear of the seek bar the player draws for a moment.
VIDEO = "400x240+10+75"
COUNTER = "120x50+14+135"
HELP_SCREEN = [(740, 350, w.grey(243)), (445, 95, w.grey(240))]  # Return, the ampoule button
# The players left running, to be ended by their ids when the walk fails.
STARTED = []


def signature(path, area):
    """A hash of an area's pixels on a screenshot."""
    return subprocess.run(["convert", path, "-crop", area, "+repage", "-format", "%#", "info:"],
                          capture_output=True, text=True, check=True).stdout.strip()


def sample(area=VIDEO):
    return signature(w.shot("current"), area)


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def comm(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


def program_pid(run):
    found = [p for p in children(run.pid) if comm(p) == "quvo"]
    return found[0] if found else None


def players(run):
    """The player processes the program started (its children of that name)."""
    pid = program_pid(run)
    return [p for p in children(pid) if comm(p) == "mplayer"] if pid else []


def ended(pid):
    """Gone, or a zombie nobody has reaped yet: the process runs no more."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def fifo(root):
    return os.path.exists(os.path.join(root, "tmp", "fifo"))


def open_help():
    w.tap(*HELP_BUTTON, 1.0)
    w.on_screen(HELP_SCREEN, "the help screen")


def start_clip(run):
    """Taps the ampoule clip and waits for the player's picture in the video
    area (the area is dark grey until the player draws); the player's pid."""
    w.tap(*AMPOULE, 0.5)
    w.on_screen([(200, 90, lambda p: p[2] > 120 and p[2] > p[0] + 60)], "the clip's picture in the video area")
    w.wait_for(lambda: len(players(run)) == 1, 20, "one player process")
    pid = players(run)[0]
    STARTED.append(pid)
    return pid


def player_log(root):
    """The player program's own lines (the program's log folder)."""
    try:
        with open(os.path.join(root, "home", "quvo", "data", "Log", "HelpPlayer.log"), errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def answering_player(root):
    """The root's player program, made to print its slave-mode answers: the
    program's start line asks it for no messages at all, and a later option
    wins. The player's own state then judges pause, not how fast the machine
    draws."""
    path = os.path.join(root, "home", "quvo", "video", "mplayer")
    with open(path, "w") as f:
        f.write('#!/bin/sh\nexec /usr/bin/mplayer "$@" -msglevel global=4\n')
    os.chmod(path, 0o755)


def paused(root):
    """Asks the player through its FIFO whether it is paused (without
    changing it) and waits for its answer in its log."""
    def answers():
        return [line for line in player_log(root) if line.startswith("ANS_pause=")]

    before = len(answers())
    fd = os.open(os.path.join(root, "tmp", "fifo"), os.O_WRONLY | os.O_NONBLOCK)
    try:
        os.write(fd, b"pausing_keep_force get_property pause\n")
    finally:
        os.close(fd)
    w.wait_for(lambda: len(answers()) > before, 20, "the player's answer whether it is paused")
    return answers()[-1] == "ANS_pause=yes"


def still(root, area=VIDEO, what="the picture to stand still"):
    """Waits until the player says it is paused; its last picture is then
    drawn, and it stays. The signature."""
    w.wait_for(lambda: paused(root), 30, what)
    picture = sample(area)
    for _ in range(2):
        if sample(area) != picture:
            w.fail("the picture moved while the player says it is paused: " + w.shot("moved"))
    return picture


def playing(root, before, what):
    """The player says it plays, and later pictures differ."""
    w.wait_for(lambda: not paused(root), 30, what + " (the player's answer)")
    changes(before, VIDEO, what)


def changes(before, area, what):
    w.wait_for(lambda: sample(area) != before, 30, what)


def bystander(work):
    """Another program of the player's name on this PC (a link named so to
    sleep), which the help player's end must leave alone."""
    link = os.path.join(work, "mplayer")
    os.symlink("/bin/sleep", link)
    other = subprocess.Popen([link, "600"])
    STARTED.append(other.pid)
    return other


def play(run, root, log, work):
    other = bystander(work)
    answering_player(root)
    open_help()
    w.shot("help")
    pid = start_clip(run)
    # It starts paused.
    at_start = still(root, what="the clip to wait paused")
    w.shot("paused_at_start")
    # Playing: later pictures differ, again and again.
    w.tap(*PAUSE, 0.0)
    playing(root, at_start, "the clip to play")
    moving = sample()
    changes(moving, VIDEO, "the clip to go on playing")
    w.shot("playing")
    # Paused again.
    w.tap(*PAUSE, 0.0)
    still(root, what="the clip to pause again")
    w.shot("paused")
    # Forward and backward move the paused picture a scene on and back.
    counter = still(root, COUNTER, "the scene counter to stand still")
    w.tap(*FORWARD, 0.0)
    changes(counter, COUNTER, "the next scene after forward")
    forward = still(root, COUNTER, "the forward scene to stand still")
    w.shot("forward")
    w.tap(*BACKWARD, 0.0)
    changes(forward, COUNTER, "the scene before after backward")
    still(root, COUNTER, "the backward scene to stand still")
    w.shot("backward")
    if ended(pid):
        w.fail("the player ended while it played")
    # Stop: the program ended and reaped its player, the FIFO is gone, the
    # help screen is back.
    w.tap(*STOP, 0.5)
    w.wait_for(lambda: not os.path.exists("/proc/%d" % pid), 20, "the player process to end")
    w.wait_for(lambda: not fifo(root), 10, "the FIFO to go")
    w.on_screen(HELP_SCREEN, "the help screen after Stop")
    w.shot("stopped")
    if other.poll() is not None or comm(other.pid) != "mplayer":
        w.fail("Stop ended another program of the player's name")
    # Return leaves the help screen; no player is left.
    w.tap(*RETURN, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu after Return")
    w.shot("left")
    if players(run) or fifo(root):
        w.fail("a player or the FIFO left after the help screen: %r" % players(run))
    # A clip playing when the power key shuts the program down ends with it.
    open_help()
    again = start_clip(run)
    still(root, what="the second clip to wait paused")
    w.tap(*PAUSE, 0.0)
    playing(root, sample(), "the second clip to play")
    w.shot("playing_again")
    w.script(root, "board", "power-key")
    w.wait_for(lambda: run.poll() is not None, 30, "the shutdown by the power key")
    w.wait_for(lambda: ended(again), 20, "the player to end with the program")
    # The player's own lines went to its log, none to the run command's
    # terminal.
    told = [line for line in w.read_log(log).splitlines() if "ANS_" in line or "VDPAU" in line
            or "swscaler" in line]
    if told:
        w.fail("the player's own lines on the run command's terminal:\n" + "\n".join(told))
    if not any(line.startswith("ANS_pause=") for line in player_log(root)):
        w.fail("no answer of the player in its log")
    return "played, paused, stepped and stopped (player %d reaped); player %d ended with the program" % (pid, again)


def missing(run, root, log, work):
    os.unlink(os.path.join(root, "home", "quvo", "video", "mplayer"))
    open_help()
    w.tap(*AMPOULE, 0.5)
    box = w.answer_box("the box that the clip cannot be played")
    w.on_screen(HELP_SCREEN, "the help screen after the box")
    w.shot("after_box")
    if players(run) or fifo(root):
        w.fail("a player or the FIFO left after the box: %r" % players(run))
    return "box %s" % box


ROADS = {"play": play, "missing": missing}


def main():
    try:
        with w.program("help_walk_" + ROAD + "_") as (run, root, work, log):
            w.log_in(run, log)
            done = ROADS[ROAD](run, root, log, work)
            print("walk done: " + done, flush=True)
    finally:
        for pid in STARTED:
            if not ended(pid):
                os.kill(pid, signal.SIGKILL)
                try:
                    os.waitpid(pid, 0)
                except ChildProcessError:
                    pass


if __name__ == "__main__":
    main()
