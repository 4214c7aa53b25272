#!/usr/bin/env python3
"""A log-out through the real program leaves nothing of the operator's behind.

logout_walk.py SOURCE BUILD ROAD: starts scripts/run.sh on BUILD's programs
with a root of its own, logs in with the printed service password and plays
one road:
  records  a sample is run and stored; its patient records list, the record's
           detail window (results and patient data) opened over it; the status
           bar's log-out: the log-in screen is in front, the detail window is
           gone, and logging in again shows the main menu, not the record
  service  the service screen's Scan System ID, then the screen left without a
           scan: a system-ID-like barcode scanned afterwards on the
           configuration menu is not taken (the stored system ID stays)
  accounts the administrator's account windows (Database, operator accounts,
           Add Operator, then the system password): over each the status
           bar's help key opens the help screen and its Return brings the
           window back, the power key opens its pop-up; the pop-up's log-out
           closes the window, and logging in again shows the main menu
Saves a screenshot of each step (QUVO_SCREENSHOT_DIR). Needs DISPLAY
(gui-run.sh gives a private one).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)
import qc_walk as q  # noqa: E402  (its scan and record helpers)
import roads_walk as r  # noqa: E402  (the sample start)
import modify_walk as m  # noqa: E402  (the status bar's help key and screen)

SOURCE, BUILD, ROAD = sys.argv[1], sys.argv[2], sys.argv[3]


def record_windows():
    """The shown top-level windows of the record windows' size (800 x 430 at
    the origin): the screen itself, and any window over or behind it."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                         check=True).stdout
    ids = [line.split()[0] for line in out.splitlines() if line.strip().startswith("0x") and "800x430+" in line]
    shown = 0
    for wid in ids:
        info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
        if "Map State: IsViewable" in info:
            shown += 1
    return shown


def records(run, root, log):
    r.start_sample(root)
    w.wait_for(lambda: len(r.stored(root)) == 1, 90, "the stored result")
    time.sleep(1.5)
    w.open_patient_records(0.8)
    time.sleep(1.0)
    w.tap(400, 140, 0.5)  # the stored record's row
    before = w.shot("records")
    w.tap(546, 395, 0.8)  # its details
    q.screen_changes(before, "the detail window")
    detail = w.shot("detail")
    if record_windows() != 2:
        w.fail("%d windows of the screen's size with the detail window open" % record_windows())
    w.log_out(run)
    after = w.shot("logged_out")
    if q.text_line(after) == q.text_line(detail):
        w.fail("the detail window is still in front: " + after)
    # Nor behind it: the log-in screen is the only window of its size.
    w.wait_for(lambda: record_windows() == 1, 10, "the detail window to close")
    # Logged in again: the main menu, no record window left over it.
    w.log_in(run, log)
    time.sleep(1.0)
    again = w.shot("logged_in_again")
    if q.text_line(again) == q.text_line(detail):
        w.fail("the detail window came back: " + again)
    return "sample stored, its detail window closed by the log-out"


def system_id(root):
    for doc in ("data", "etc"):
        try:
            text = open(os.path.join(root, "home", "quvo", doc, "SysSetup.xml")).read()
        except OSError:
            continue
        i = text.find("<SystemID>")
        if i >= 0:
            return text[i + 10:text.find("</SystemID>", i)]
    return None


def service(run, root, log):
    before_id = system_id(root)
    q.service_screen()
    w.tap(224, 240, 0.8)  # Scan System ID
    time.sleep(0.5)
    w.tap(700, 395, 0.8)  # back to the configuration menu, nothing scanned
    time.sleep(1.0)
    w.shot("left")
    q.scan(root, "QUVOSYS123456789012")
    time.sleep(2.0)
    after = w.shot("scanned_elsewhere")
    if system_id(root) != before_id:
        w.fail("a barcode scanned after the service screen was taken as the system ID: %r (%s)" %
               (system_id(root), after))
    return "system ID %r kept after a scan outside the service screen" % (before_id,)


# The accounts screen's Add Operator and system password buttons, and the
# name of each window they open.
ACCOUNT_WINDOWS = [((56, 395), "account_add"), ((448, 395), "account_system_password")]


def account_window(path):
    """A signature of an account window: its title bar and its OK and
    Cancel."""
    return "/".join(subprocess.run(["convert", path, "-crop", area, "+repage", "-format", "%#", "info:"],
                                   capture_output=True, text=True, check=True).stdout.strip()
                    for area in ("700x40+50+30", "260x65+490+365"))


def account_window_keys(run, log, button, name):
    """The administrator's Database, operator accounts, and the window of
    button: over it the status bar's help key opens the help screen (Return
    brings the window back) and the power key its pop-up (closed again); the
    pop-up's log-out closes the window, and logging in again shows the main
    menu."""
    w.tap(150, 360, 0.8)  # Database
    w.tap(660, 250, 0.8)  # operator accounts
    time.sleep(1.0)
    before = w.shot(name + "_screen")
    w.tap(*button, 0.8)
    q.screen_changes(before, "the window " + name)
    edit = account_window(w.shot(name))
    if record_windows() != 2:
        w.fail("%d windows of the screen's size with %s open" % (record_windows(), name))
    w.tap(*m.HELP_BUTTON, 1.0)
    w.on_screen(m.HELP_SCREEN, "the help screen over " + name)
    w.shot(name + "_help")
    w.tap(*m.HELP_RETURN, 1.0)
    w.wait_for(lambda: account_window(w.shot("current")) == edit, 20, name + " after help")
    w.tap(*w.STATUS_BUTTON, 0.8)
    red = lambda p: p[0] > 180 and p[1] < 120 and p[2] < 120
    w.on_screen([(w.POPUP_SHUTDOWN[0], w.POPUP_SHUTDOWN[1], red)], "the power pop-up over " + name)
    w.shot(name + "_popup")
    w.tap(*w.POPUP_BACK, 0.8)
    w.wait_for(lambda: account_window(w.shot("current")) == edit, 20, name + " after the pop-up")
    w.log_out(run)
    after = w.shot(name + "_logged_out")
    if account_window(after) == edit:
        w.fail(name + " is still in front: " + after)
    w.wait_for(lambda: record_windows() == 1, 10, name + " to close")
    w.log_in(run, log, *ADMIN)
    time.sleep(1.0)
    again = w.shot(name + "_logged_in_again")
    if account_window(again) == edit:
        w.fail(name + " came back: " + again)


def accounts(run, root, log):
    for button, name in ACCOUNT_WINDOWS:
        account_window_keys(run, log, button, name)
    return "help and power keys over the account windows, each closed by the log-out"


ADMIN = ("admin", "administrator log-in: ID admin, password ")
ROADS = {"records": records, "service": service, "accounts": accounts}
WHO = {"accounts": ADMIN}


def main():
    with w.program("logout_walk_" + ROAD + "_") as (run, root, _, log):
        w.log_in(run, log, *WHO.get(ROAD, ()))
        done = ROADS[ROAD](run, root, log)
        if run.poll() is not None:
            w.fail("the program ended: " + open(log.name).read()[-3000:])
        print("walk done: " + done, flush=True)


if __name__ == "__main__":
    main()
