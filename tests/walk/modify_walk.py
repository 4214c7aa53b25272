#!/usr/bin/env python3
"""A stored record modified and recalculated, through the real program.

modify_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with a
root of its own, logs in with the printed service password, presents a USB
disk (scripts/usb.sh) and sees its icon, runs a venous sample with a
Temperature of 39.5 typed on the patient screen, and checks the stored
calculated values against the board's rule (boardsim --calculate) for the
stored measured values at 39.5 degrees, and that the card used the pack once.
Then opens the record from Database, Patient records, taps Modify, sees the
status bar's help key open the help screen (Return brings the record-edit
window back) and its power key open its pop-up (closed again), types 36.0,
OK, and checks that the stored values become the rule's at 36.0 while the
measured values stay. Exports the list to the USB disk, takes the disk out and
finds the export in the disk's folder. Saves a screenshot of each step
(QUVO_SCREENSHOT_DIR). Needs DISPLAY (gui-run.sh gives a private one).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)
import qc_walk as q  # noqa: E402  (scans, screen changes, records)
import pack_walk as p  # noqa: E402  (the SampleData reader)

SOURCE, BUILD = sys.argv[1], sys.argv[2]
MEASURED = ["pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl", "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"]
CALCULATED = ["tHbest", "cH", "HCO3act", "HCO3std", "BEecf", "BEB", "BBB", "ctCO2", "sO2est", "pO2A_a", "pO2aA",
              "RI", "pO2FIO2", "Ca74", "AnGap", "cHT", "pHT", "pCO2T", "pO2T", "pO2A_aT", "pO2aAT", "RIT",
              "pO2TFIO2", "mOsm"]


# The numeric keypad a number field opens: its keys, CLR and OK.
KEYS = {"7": (55, 148), "8": (125, 148), "9": (195, 148), "4": (55, 208), "5": (125, 208), "6": (195, 208),
        "1": (55, 268), "2": (125, 268), "3": (195, 268), "0": (55, 328), ".": (125, 328)}
def keypad_ok(px):
    return px[2] > 130 and px[0] < 110  # its OK key, blue


KEYPAD = [(265, 298, keypad_ok)]


def keypad(field_x, field_y, text):
    w.tap(field_x, field_y, 0.3)
    w.on_screen(KEYPAD, "the keypad")
    w.tap(265, 208, 0.2)
    for c in text:
        w.tap(*KEYS[c], 0.2)
    w.tap(265, 298, 0.3)
    w.on_screen([(265, 298, lambda px: not keypad_ok(px))], "the keypad to close")


def usb(root, disk, what):
    w.script(root, "usb", what, QUVO_USB=disk)


def icon_area(path):
    """A signature of the status bar's USB icon place (the icons line up leftwards from 540)."""
    return subprocess.run(["convert", path, "-crop", "30x30+480+440", "-format", "%#", "info:"],
                          capture_output=True, text=True, check=True).stdout.strip()


def record(root, table, names):
    cols = ", ".join(n + "Result" for n in names)
    rows = q.rows(root, "select %s from %s" % (cols, table))
    return [float(v) for v in rows[0]] if len(rows) == 1 else None


def rule(temperature, measured):
    out = subprocess.run([os.path.join(BUILD, "tests", "support", "boardsim", "boardsim"), "--calculate",
                          str(temperature), "0", "0", "0", "0"] + ["%.3f" % v for v in measured],
                         capture_output=True, text=True, check=True).stdout.split()
    return [float(v) for v in out]


def readable(read, what):
    got = []
    w.wait_for(lambda: got.append(read()) or got[-1] is not None, 20, what + " to read whole")
    return got[-1]


def check(root, temperature, measured, what):
    want = rule(temperature, measured)
    got = readable(lambda: record(root, "PatientCalculateDB", CALCULATED), "the calculated row")
    # The board's values as the program keeps them: three decimals.
    bad = ["%s %s not %s" % (n, g, x) for n, g, x in zip(CALCULATED, got, want) if abs(g - x) > 0.0015]
    if bad:
        w.fail(what + ": " + "; ".join(bad))
    return got


HELP_BUTTON = (770, 455)  # the status bar's help button
HELP_SCREEN = [(740, 350, w.grey(243)), (445, 95, w.grey(240))]  # its Return, the ampoule button
HELP_RETURN = (690, 372)


def modify_window(path):
    """A signature of the record-edit window: its title and its OK and Cancel."""
    return "/".join(subprocess.run(["convert", path, "-crop", area, "+repage", "-format", "%#", "info:"],
                                   capture_output=True, text=True, check=True).stdout.strip()
                    for area in ("560x40+120+10", "260x60+530+372"))


def status_bar_keys(modify):
    """The status bar's help and power keys work over the record-edit window
    as on every screen: help opens the help screen and its Return brings the
    window back; the power key opens its pop-up and its back button closes it."""
    edit = modify_window(modify)
    w.tap(*HELP_BUTTON, 1.0)
    w.on_screen(HELP_SCREEN, "the help screen over the record-edit window")
    w.shot("modify_help")
    w.tap(*HELP_RETURN, 1.0)
    w.wait_for(lambda: modify_window(w.shot("current")) == edit, 20, "the record-edit window after help")
    w.tap(*w.STATUS_BUTTON, 0.8)
    red = lambda p: p[0] > 180 and p[1] < 120 and p[2] < 120
    w.on_screen([(w.POPUP_SHUTDOWN[0], w.POPUP_SHUTDOWN[1], red)], "the power pop-up over the record-edit window")
    w.shot("modify_popup")
    w.tap(*w.POPUP_BACK, 0.8)
    w.wait_for(lambda: modify_window(w.shot("current")) == edit, 20, "the record-edit window after the pop-up")
    w.shot("modify_again")


def main():
    with w.program("modify_walk_") as (run, root, work, log):
        walk(run, root, os.path.join(work, "usb"), log)


def walk(run, root, disk, log):
    w.log_in(run, log)
    # 1. A USB disk: its icon comes up on the status bar.
    bare = icon_area(w.shot("no_usb"))
    usb(root, disk, "insert")
    w.wait_for(lambda: icon_area(w.shot("current")) != bare, 20, "the USB icon")
    w.shot("usb_in")
    # 2. A venous sample at 39.5 degrees.
    uses = int(p.sample_data(root, "CalibrationInformation/RemainTimesOpen"))
    w.tap(400, 110, 0.5)
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: "12 6A 00" in w.board_log(root), 20, "the instrument-state query")
    q.scan(root, "card", "KBA")
    w.on_screen(w.PATIENT, "the patient screen")
    keypad(600, 235, "39.5")
    w.shot("patient")
    w.tap(700, 400, 0.5)
    w.wait_for(lambda: record(root, "PatientCalculateDB", CALCULATED) is not None, 60, "the stored result")
    time.sleep(1.5)
    w.shot("result")
    measured = readable(lambda: record(root, "PatientMeasureDB", MEASURED), "the measured row")
    ran = check(root, 39.5, measured, "the run at 39.5")
    if not abs(ran[CALCULATED.index("pHT")] - (measured[0] - 0.0147 * 2.5)) < 0.0006:
        w.fail("pH(T) %s at 39.5 for pH %s" % (ran[CALCULATED.index("pHT")], measured[0]))
    w.wait_for(lambda: int(p.sample_data(root, "CalibrationInformation/RemainTimesOpen")) == uses - 1, 20,
               "the pack's uses to go down by one")
    # 3. The record: Database, Patient records, select, Modify, 36.0, OK.
    w.open_patient_records(1.0)
    w.tap(200, 132, 0.8)
    w.shot("records")
    w.tap(640, 395, 1.5)
    modify = w.shot("modify")
    status_bar_keys(modify)
    keypad(600, 254, "36.0")
    w.shot("modified")
    w.tap(611, 400, 0.5)
    def recalculated():
        now = record(root, "PatientCalculateDB", CALCULATED)
        return now is not None and now[CALCULATED.index("pHT")] != ran[CALCULATED.index("pHT")]

    w.wait_for(recalculated, 30, "the recalculated record (%s)" % modify)
    time.sleep(1.0)
    w.shot("recalculated")
    # The rows are read between the program's writes (a read may find the
    # database busy or a row being rewritten): wait for a whole read.
    after = readable(lambda: record(root, "PatientMeasureDB", MEASURED), "the measured row")
    if after != measured:
        w.fail("the measured values changed: " + "; ".join("%s %s to %s" % (n, a, b) for n, a, b in
                                                           zip(MEASURED, measured, after) if a != b))
    again = check(root, 36.0, measured, "the record at 36.0")
    if again[CALCULATED.index("HCO3act")] != ran[CALCULATED.index("HCO3act")]:
        w.fail("HCO3act moved with the temperature")
    # 4. The list to the USB disk, the disk out: the export is on it.
    exports = os.path.join(root, "mnt", "usb", "POCT", "PatientSample")
    w.tap(250, 394, 1.0)
    w.wait_for(lambda: os.path.isdir(exports) and os.listdir(exports), 30, "the export on the USB disk")
    time.sleep(1.0)
    w.shot("exported")
    w.tap(600, 306, 0.5)  # the box's OK
    usb(root, disk, "remove")
    w.wait_for(lambda: icon_area(w.shot("current")) == bare, 20, "the USB icon to go")
    kept = os.listdir(os.path.join(disk, "POCT", "PatientSample"))
    if not kept:
        w.fail("the disk's folder lost the export")
    print("walk done: pH(T) %.3f at 39.5, %.3f at 36.0 (pH %.3f); export %s on the disk" %
          (ran[CALCULATED.index("pHT")], again[CALCULATED.index("pHT")], measured[0], kept[0]), flush=True)


if __name__ == "__main__":
    main()
