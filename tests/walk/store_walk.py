#!/usr/bin/env python3
"""A patient run whose record cannot be stored, through the real program.

store_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with a
root and print folder of its own and logs in with the printed service
password. Runs a sample; once its card has calibrated, the record database
file is made immutable (chattr +i), so that every write of SQLite fails as on
a flash that refuses them. The result screen says the result was not stored,
keeps the result and prints it; nothing is stored (the day's simulator
check, run with it, says the same of its own row). With the file writable
again a second sample is stored under the first one's accession (no number
spent) and with another sample ID (none given twice). Saves a screenshot of
each stage, the box and the print-out (QUVO_SCREENSHOT_DIR). Needs DISPLAY
(gui-run.sh gives a private one) and a file system that keeps the immutable
flag; without one it is skipped (77).
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)

SKIP = 77


def immutable(path, on):
    return subprocess.run(["chattr", "+i" if on else "-i", path], capture_output=True).returncode == 0


def refuses_writes(folder):
    """Whether an immutable file here refuses a write (the flag is kept and
    honoured for this user)."""
    probe = os.path.join(folder, "immutable-probe")
    with open(probe, "w") as f:
        f.write("x")
    if not immutable(probe, True):
        os.unlink(probe)
        return False
    try:
        with open(probe, "a") as f:
            f.write("y")
        refused = False
    except OSError:
        refused = True
    immutable(probe, False)
    os.unlink(probe)
    return refused


def stored(db, strict=False):
    """(accession, sample ID) of every stored sample. Strict: the file as it
    stands on disk (a journal the refused write left beside it is not rolled
    back), and only tables not made yet read as none, so a file that cannot be
    read is not taken for an empty one."""
    try:
        with sqlite3.connect("file:" + db + ("?mode=ro&immutable=1" if strict else "?mode=ro"), uri=True) as c:
            return c.execute("select m.Accession, i.SampleIDResult from PatientMeasureDB m join PatientInforDB i"
                             " using (Accession) order by cast(m.Accession as integer)").fetchall()
    except sqlite3.Error as e:
        if strict and "no such table" not in str(e):
            w.fail("the record database cannot be read: %s" % e)
        return []


def staged(root):
    """(accession, sample ID) of the record the program staged last."""
    doc = ET.parse(os.path.join(root, "home", "quvo", "data", "TempData.xml")).getroot()
    return doc.findtext("PatientMeasureDB/Accession"), doc.findtext("PatientInforDB/SampleID/Result")


def start_sample(root, n, name):
    """Sample n from the main menu to its confirmed patient screen."""
    w.tap(150, 110, 0.5)  # Arterial
    w.tap(400, 260, 0.5)  # Scan Card
    w.wait_for(lambda: w.board_log(root).count("12 6A 00") >= n, 20, "the instrument-state query")
    w.script(root, "scan", "card", "KBA")
    w.on_screen(w.PATIENT, "the patient screen")
    w.shot(name + "_patient")
    w.tap(700, 400, 0.5)  # Confirm


def main():
    with w.program("store_walk_") as (run, root, work, log):
        db = os.path.join(root, "home", "quvo", "data", "information.db")
        if not refuses_writes(work):
            print("SKIP: the file system keeps no immutable flag here", flush=True)
            raise SystemExit(SKIP)
        try:
            walk(run, root, db, os.path.join(work, "prints"), log)
        finally:
            immutable(db, False)


def walk(run, root, db, prints, log):
    w.log_in(run, log)
    # 1. The record file refuses writes from the end of the card's calibration
    # (the card is registered when it starts): the result is shown, said to be
    # unstored, and printed.
    start_sample(root, 1, "unstored")
    w.wait_for(lambda: w.board_log(root).count("12 09") >= 1, 60, "the correction factors (calibration done)")
    if not immutable(db, True):
        w.fail("chattr +i on the record database")
    # The day's internal simulator check runs with the result and cannot be
    # stored either: its box and the result's, in either order.
    # Answered as they come (one may open over the other at any moment),
    # until none has come for a few seconds; each text's picture is kept.
    boxes = {}
    w.wait_for(lambda: w.box_shown(w.shot("current")), 30, "the not-stored box")
    quiet = time.time() + 5
    while time.time() < quiet:
        path = w.shot("current")
        if not w.box_shown(path):
            time.sleep(0.3)
            continue
        text = w.box_text(path)
        if text not in boxes:
            boxes[text] = os.path.join(w.SHOTS, "store_walk_not_stored_box_%d.png" % (len(boxes) + 1))
            shutil.copy(path, boxes[text])
        w.tap(*w.BOX_OK, 1.0)
        quiet = time.time() + 5
    if len(boxes) != 2:
        w.fail("%d boxes after the result, not the result's and the simulator check's" % len(boxes))
    boxes = sorted(boxes.values())
    if "row of SimulatorDB not stored" not in w.read_log(log):
        w.fail("the simulator check's row was not refused")
    if "patient run: result of sample " not in w.read_log(log):
        w.fail("the program did not take the result as unstored")
    time.sleep(1.0)
    result = w.shot("unstored_result")
    if not w.result_screen(result):
        w.fail("the result is not on its screen after the box: " + result)
    w.tap(100, 397, 0.2)  # Print
    printout = os.path.join(prints, "printout-1.png")
    w.wait_for(lambda: os.path.exists(printout) and "saved " + printout in open(os.path.join(root, "tmp",
               "thermalsim.log")).read(), 60, "the print-out of the unstored result")
    shutil.copy(printout, os.path.join(w.SHOTS, "store_walk_unstored_printout.png"))
    first = staged(root)
    if not immutable(db, False):
        w.fail("chattr -i on the record database")
    if stored(db, strict=True):
        w.fail("rows stored from a file that refused writes: %s" % stored(db))
    # 2. The store back: the next sample takes the number, not the sample ID.
    w.wait_for(lambda: w.card_in(root) == "0", 30, "the card out")
    w.tap(640, 397, 1.0)  # Home
    w.on_screen(w.MAIN_MENU, "the main menu")
    start_sample(root, 2, "stored")
    w.wait_for(lambda: len(stored(db)) == 1, 90, "the stored result of the second sample")
    time.sleep(1.5)
    w.shot("stored_result")
    accession, sample_id = stored(db)[0]
    if accession != first[0]:
        w.fail("stored under accession %s; the unstored result had %s, which was not to be spent" %
               (accession, first[0]))
    if not sample_id or sample_id == first[1]:
        w.fail("the stored result has sample ID %r, the unstored one had %r" % (sample_id, first[1]))
    print("walk done: unstored result %s (%s) shown, %d boxes (%s), printed; then stored as %s with %s" %
          (first[0], first[1], len(boxes), ", ".join(os.path.basename(b) for b in boxes), accession, sample_id),
          flush=True)


if __name__ == "__main__":
    main()
