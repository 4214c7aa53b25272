#!/usr/bin/env python3
"""A whole calibrant-pack change through the real program.

pack_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with a
root of its own, logs in with the printed service password, opens
Configuration, its measurement tab and Change Pack, and plays the change with
scripts/board.sh (door-open, pack-out), scripts/scan.sh pack 2, board.sh
pack-in and door-close, as the README tells a person to; confirms the success
box and checks what the change stored: the new barcode and its uses, the pack
register and the event-log row. Saves a screenshot of each step
(QUVO_SCREENSHOT_DIR). Needs DISPLAY (gui-run.sh gives a private one).
"""
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)
import qc_walk as q  # noqa: E402  (scans, screen changes, records)

SOURCE, BUILD = sys.argv[1], sys.argv[2]


def board(root, *words):
    return w.script(root, "board", *words)


count = w.count


def sample_data(root, key):
    # The program's working copy (the factory one under etc/ is its start).
    node = ET.parse(os.path.join(root, "home", "quvo", "data", "SampleData.xml")).getroot().find(key)
    return None if node is None else (node.text or "")


def pack_code(number):
    return subprocess.run([os.path.join(BUILD, "tests", "support", "barcodes", "barcodes"), "pack", str(number)],
                          capture_output=True, text=True, check=True).stdout.strip()


# Two buttons side by side at the bottom: the barcode screen (Scan, Cancel);
# one in the middle: the door and old-pack screens (Cancel).
SWIPE = [(150, 340, w.grey(240)), (400, 340, w.grey(205)), (600, 340, w.grey(240))]
ONE_CANCEL = [(150, 340, w.grey(205)), (400, 340, w.grey(240)), (600, 340, w.grey(205))]
NO_BUTTON = [(150, 340, w.grey(205)), (400, 340, w.grey(205)), (600, 340, w.grey(205))]


def change_pack(root, number):
    """Plays a whole pack change to pack `number`, from the main menu to its
    success box (left up); the box's screenshot."""
    # 1. Configuration, its measurement tab, Change Pack.
    w.tap(650, 360, 1.0)
    w.shot("config_general")
    w.tap(210, 87, 0.8)
    w.shot("config_measure")
    doors = count(root, "12 0C 04")
    w.tap(490, 275, 0.5)
    w.wait_for(lambda: count(root, "12 0C 04") > doors, 20, "the door asked for")
    w.on_screen(ONE_CANCEL, "the open-the-door screen")
    w.shot("open_cover")
    # 2. The door opens: the program asks whether a pack is in; it is.
    packs = count(root, "12 0C 03")
    board(root, "door-open")
    w.wait_for(lambda: count(root, "12 0C 03") > packs, 20, "the pack asked for")
    time.sleep(1.0)
    w.shot("remove_pack")
    # 3. The old pack out: the barcode screen and its scan request.
    board(root, "pack-out")
    w.on_screen(SWIPE, "the barcode screen")
    time.sleep(0.5)
    w.shot("swipe")
    # 4. The new pack's barcode: the board is asked for the pack it names.
    q.scan(root, "pack", str(number))
    w.wait_for(lambda: any(line.startswith("12 02") for line in w.board_log(root).splitlines()[-5:]) and
               count(root, "12 01 00") >= 1, 20, "the new pack's query")
    w.on_screen(NO_BUTTON, "the insert-the-pack screen")
    insert = w.shot("insert_pack")
    # 5. The new pack in: the close-the-door screen.
    board(root, "pack-in")
    q.screen_changes(insert, "the close-the-door screen")
    w.shot("close_cover")
    # 6. The door closes: the change is completed and says so.
    board(root, "door-close")
    w.wait_for(lambda: q.rows(root, "select Event from NoteDB where Event = '4'") != [], 20,
               "the pack change in the event log")
    time.sleep(1.0)
    box = w.shot("succeeded")
    return box


def main():
    with w.program("pack_walk_") as (run, root, _, log):
        walk(run, root, log)


def walk(run, root, log):
    old = pack_code(1)
    new = pack_code(2)
    w.log_in(run, log)
    if sample_data(root, "CalibrationInformation/Barcode") != old:
        w.fail("the staged root has not pack 1 in place")
    # The start-up asked the board for the pack and its door: both answered.
    w.wait_for(lambda: count(root, "12 0C 03") >= 1 and count(root, "12 0C 04") >= 1, 20, "the start-up's queries")
    box = change_pack(root, 2)
    # The box's OK button; then the main menu.
    w.tap(600, 307, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu after the change")
    w.shot("main_menu")
    # What the change stored.
    for key, want in (("CalibrationInformation/Barcode", new), ("CalibrationInformation/RemainTimesOpen", "100"),
                      ("CaliOutAbnormal", "0"), ("CaliDoorOpenAbnormal", "0")):
        got = sample_data(root, key)
        if got != want:
            w.fail("%s is %r, not %r (%s)" % (key, got, want, box))
    minutes = int(sample_data(root, "CalibrationInformation/RemainDaysOpen"))
    if minutes != 30 * 1440:
        w.fail("open life of %d minutes, not 30 days" % minutes)
    registered = q.rows(root, "select Barcode, Times, Days from CaliDB where Barcode = '%s'" % new)
    if len(registered) != 1 or int(registered[0][1]) != 100 or int(registered[0][2]) != 120:
        w.fail("pack register: %r" % (registered,))
    print("walk done: pack %s in, 100 uses, 120 days to expiry, event logged" % new, flush=True)


if __name__ == "__main__":
    main()
