#!/usr/bin/env python3
"""Clear data through the real program, and the restart that follows it.

clear_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with a
root of its own, logs in with the printed service password and stores a
sample; then Configuration, the service screen, Clear Data with the printed
data-clearing password: the success box, and its OK restarts the instrument.
The program ends and the run command starts it again on the same root: the
log-in screen comes back, the run command still runs, the stored record is
gone while the staged calibrant pack is still on record and still the
installed one: the status bar shows the uses and days it showed before the
clearing (not those of a fresh pack), and a sample run after the restart is
stored in the new database, the one record its list shows. The staged pack
stands in the working copy of the instrument state only; the factory copy is
as shipped. Saves a screenshot of each step (QUVO_SCREENSHOT_DIR). Needs
DISPLAY (gui-run.sh gives a private one).
"""
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)
import qc_walk as q  # noqa: E402  (its scan and record helpers)

# The service screen's Clear Data; the password window's field and its OK.
CLEAR_DATA = (78, 290)
PASSWORD_FIELD = (400, 210)
PASSWORD_OK = (470, 307)


def printed(log, lead):
    """The value the run command printed after lead (whole lines only)."""
    for line in w.read_log(log).split("\n")[:-1]:
        if lead in line:
            return line.rsplit(" ", 1)[1].strip()
    return None


def sample(root, queries):
    """A sample run from the main menu to its stored result; the board had
    answered `queries` state queries before it."""
    w.tap(400, 110, 0.5)
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: w.count(root, "12 6A 00") > queries, 20, "the instrument-state query")
    sent = w.count(root, "12 04 32")
    q.scan(root, "card", "KBA")
    w.wait_for(lambda: w.count(root, "12 04 32") > sent, 20, "the sample type sent to the board")
    w.on_screen(w.PATIENT, "the patient screen")
    w.tap(700, 400, 0.5)
    w.wait_for(lambda: len(records(root)) == 1, 90, "the stored result")
    time.sleep(1.5)
    w.shot("result")
    # The card comes out by itself; then Home.
    w.wait_for(lambda: w.card_in(root) == "0", 30, "the card out")
    w.tap(640, 397, 0.8)
    w.on_screen(w.MAIN_MENU, "the main menu")


def records(root):
    """The stored patient records: accession and date."""
    return q.rows(root, "select Accession, Date from PatientMeasureDB")


# What the pack status shows and where it is kept.
PACK_KEYS = ("CalibrationInformation/Barcode", "CalibrationInformation/RemainTimesOpen",
             "CalibrationInformation/RemainDay", "CaliOutAbnormal")


def pack_state(root, copy="data"):
    """The pack's keys in the instrument state's working (or factory) copy."""
    try:
        doc = ET.parse(os.path.join(root, "home", "quvo", copy, "SampleData.xml")).getroot()
    except (OSError, ET.ParseError):
        return None
    return tuple((doc.findtext(k) or "") for k in PACK_KEYS)


def status_text(path):
    """A signature of the status bar's text box (uses and days left), not its
    clock or icons."""
    return subprocess.run(["convert", path, "-crop", "280x50+105+430", "-format", "%#", "info:"],
                          capture_output=True, text=True, check=True).stdout.strip()


def journal(root):
    try:
        with open(os.path.join(root, ".host", "commands.journal")) as f:
            return f.read().splitlines()
    except OSError:
        return []


def walk(run, root, log):
    w.log_in(run, log)
    staged = pack_state(root)
    if staged is None or not staged[0]:
        w.fail("no staged pack in the working copy: %r" % (staged,))
    if pack_state(root, "etc") != ("", "0", "0", "0"):
        w.fail("the factory copy holds a pack: %r" % (pack_state(root, "etc"),))
    sample(root, 0)
    before = records(root)
    packs = q.rows(root, "select Barcode from CaliDB")
    if not packs:
        w.fail("no calibrant pack on record before the clearing")
    installed = pack_state(root)
    if installed[1] != str(int(staged[1]) - 1):
        w.fail("the run took no use of the pack: %r, staged %r" % (installed, staged))
    first = w.program_pid(run)
    # Configuration, the service screen, Clear Data.
    menu = w.shot("main_menu")
    shown = status_text(menu)
    w.tap(650, 360, 0.8)
    q.screen_changes(menu, "the configuration menu")
    config = w.shot("config")
    w.tap(675, 275, 0.8)
    q.screen_changes(config, "the service screen")
    w.shot("service")
    w.tap(*CLEAR_DATA, 0.8)
    w.shot("password_window")
    w.type_on_keyboard(*PASSWORD_FIELD, printed(log, "data-clearing password:"))
    w.tap(*PASSWORD_OK, 0.2)
    # The box is answered; the password window under it stays until the
    # restart.
    w.wait_for(lambda: w.box_shown(w.shot("current")), 30, "the clear data box")
    done = w.shot("the_clear_data_box")
    w.tap(*w.BOX_OK)
    # The restart: the program ends, the run command starts it again.
    w.wait_for(lambda: "restart: the program starts again on the same root" in w.read_log(log)
               or run.poll() is not None, 30, "the restart")
    if run.poll() is not None:
        w.fail("the run command ended with the program (%s): %s" % (run.returncode, w.read_log(log)[-2000:]))
    w.on_screen(w.LOGIN, "the log-in screen after the restart", 60)
    w.shot("login_after_restart")
    second = w.program_pid(run)
    if second is None or second == first:
        w.fail("no new program after the restart (before %s, now %s)" % (first, second))
    if "reboot" not in journal(root):
        w.fail("the restart is not in the journal")
    if records(root):
        w.fail("records still stored after the clearing: %r" % (records(root),))
    if q.rows(root, "select Barcode from CaliDB") != packs:
        w.fail("the calibrant packs after the clearing: %r, before %r" %
               (q.rows(root, "select Barcode from CaliDB"), packs))
    # Logged in again: the pack in its place is the one installed before,
    # with the uses and days it had.
    w.log_in(run, log)
    if pack_state(root) != installed:
        w.fail("the pack after the clearing: %r, before %r" % (pack_state(root), installed))
    w.wait_for(lambda: status_text(w.shot("current")) == shown, 20,
               "the status bar's uses and days as before the clearing")
    w.shot("main_menu_after_restart")
    # What is stored now is in the new database, and the patient records
    # list holds that record alone.
    sample(root, w.count(root, "12 6A 00"))
    after = records(root)
    if len(after) != 1 or after == before:
        w.fail("stored after the restart: %r (before the clearing %r)" % (after, before))
    w.tap(150, 360, 0.8)  # Database
    w.tap(140, 103, 0.8)  # patient records
    time.sleep(1.0)
    w.shot("records_after_restart")
    return ("%d record cleared (%s), the program started again, %d pack kept, the installed one with %s uses "
            "left, a new record stored (%s)") % (len(before), os.path.basename(done), len(packs), installed[1],
                                                 after[0][1])


def main():
    with w.program("clear_walk_") as (run, root, _, log):
        done = walk(run, root, log)
        if run.poll() is not None:
            w.fail("the run command ended: " + w.read_log(log)[-3000:])
        print("walk done: " + done, flush=True)


if __name__ == "__main__":
    main()
