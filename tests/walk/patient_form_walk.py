#!/usr/bin/env python3
"""What the patient form shows is what the record gets, through the real program.

patient_form_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with
a root and print folder of its own and logs in with the printed service
password. Runs an arterial sample whose patient screen (showing Animal Dog) is
never confirmed: the record is stored with the animal Dog and the dog's
reference ranges, and its print-out and details show the animal. Then runs one
confirmed with Cat: stored with Cat and the cat's ranges. Saves a screenshot of
each patient screen, result screen, the details and both print-outs
(QUVO_SCREENSHOT_DIR). Needs DISPLAY (gui-run.sh gives a private one).
"""
import os
import shutil
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)

# The factory reference ranges of an arterial sample: pH and Hct, low and high.
RANGES = {"Dog": ("7.360", "7.440", "37", "55"), "Cat": ("7.310", "7.460", "30", "45")}
ANIMAL_LIST = (220, 235)  # the Animal field on the patient screen's first page
CAT_ITEM = (160, 309)  # its second item once the list is open


def stored(root):
    """(accession, animal, pH low, pH high, Hct low, Hct high) of each stored sample."""
    db = os.path.join(root, "home", "quvo", "data", "information.db")
    try:
        with sqlite3.connect("file:" + db + "?mode=ro", uri=True) as c:
            return c.execute("select m.Accession, i.AnimalTypeResult, m.pHReferLow, m.pHReferHigh, m.HctReferLow,"
                             " m.HctReferHigh from PatientMeasureDB m join PatientInforDB i using (Accession)"
                             " order by cast(m.Accession as integer)").fetchall()
    except sqlite3.Error:
        return []


def sample(root, prints, n, name, choose_cat):
    """Sample n from the main menu to its print-out; the stored row."""
    w.tap(150, 110, 0.5)  # Arterial
    w.tap(400, 260, 0.5)  # Scan Card
    w.wait_for(lambda: w.board_log(root).count("12 6A 00") >= n, 20, "the instrument-state query")
    w.script(root, "scan", "card", "KBA")
    w.on_screen(w.PATIENT, "the patient screen")
    if choose_cat:
        w.tap(*ANIMAL_LIST)
        w.tap(*CAT_ITEM)
        w.shot(name + "_patient")
        w.tap(700, 400, 0.5)  # Confirm
    else:
        # Left as it is: the input time-out sends what the form holds.
        w.shot(name + "_patient")
    w.wait_for(lambda: len(stored(root)) == n, 90, "the stored result of sample %d" % n)
    time.sleep(1.5)
    w.shot(name + "_result")
    row = stored(root)[n - 1]
    w.tap(100, 397, 0.2)  # Print
    printout = os.path.join(prints, "printout-%d.png" % n)
    w.wait_for(lambda: os.path.exists(printout) and "saved " + printout in open(os.path.join(root, "tmp",
               "thermalsim.log")).read(), 60, "the print-out of sample %d" % n)
    shutil.copy(printout, os.path.join(w.SHOTS, "patient_form_walk_%s_printout.png" % name))
    return row


def expect(row, animal, what):
    want = (animal,) + RANGES[animal]
    if tuple(row[1:]) != want:
        w.fail("%s: stored animal and ranges %s, not %s" % (what, row[1:], want))


def main():
    with w.program("patient_form_walk_") as (run, root, work, log):
        walk(run, root, os.path.join(work, "prints"), log)


def walk(run, root, prints, log):
    w.log_in(run, log)
    # 1. Never confirmed: the form shows Dog, and Dog is what is stored.
    first = sample(root, prints, 1, "unconfirmed", False)
    expect(first, "Dog", "the unconfirmed run")
    # Its details: Home, Database, Patient records, the row, Details, the
    # patient tab.
    w.open_patient_records(1.0)
    w.tap(200, 132, 0.8)
    w.tap(546, 395, 1.5)
    w.tap(240, 77, 1.0)
    w.shot("unconfirmed_details")
    w.tap(735, 395, 1.0)  # the details' Return
    w.tap(742, 395, 1.0)  # the list's Return
    w.tap(700, 395, 1.0)  # the database menu's Home
    w.on_screen(w.MAIN_MENU, "the main menu")
    # 2. Confirmed with Cat.
    second = sample(root, prints, 2, "cat", True)
    expect(second, "Cat", "the run confirmed with Cat")
    print("walk done: unconfirmed %s, confirmed %s" % (first[1:], second[1:]), flush=True)


if __name__ == "__main__":
    main()
