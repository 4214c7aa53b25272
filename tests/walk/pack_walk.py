#!/usr/bin/env python3
"""Calibrant-pack changes through the real program.

pack_walk.py SOURCE BUILD ROAD: starts scripts/run.sh on BUILD's programs with
a root of its own, logs in with the printed service password and plays one
road:
  change   opens Configuration, its measurement tab and Change Pack, and plays
           the change with scripts/board.sh (door-open, pack-out),
           scripts/scan.sh pack 2, board.sh pack-in and door-close, as the
           README tells a person to; confirms the success box and checks what
           the change stored: the new barcode and its uses, the pack register
           and the event-log row
  refused  a card scanned on the main menu is told to tap Scan Card, on the
           database and service screens that they take no barcode; then a
           change whose new pack has expired: after its box a pack scanned
           before Scan is tapped is told to tap Scan (not called unknown, no
           attempt counted), and with Scan tapped the pack goes in; a second
           change whose first pack's barcode has a wrong check digit: its
           box names Scan (not the "scan again" a card with a wrong check
           digit gets on a QC card screen), the pack goes nowhere, a pack
           scanned before Scan is told to tap it, and with Scan tapped the
           next pack goes in; a third change with two expired packs ends
           with the second's refusal, which asks for no other pack, and the
           failure box, the old pack back on record
Saves a screenshot of each step (QUVO_SCREENSHOT_DIR). Needs DISPLAY (gui-run.sh
gives a private one).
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
    return code_of("pack", str(number))


def code_of(*words):
    """A barcode the barcodes tool makes (`barcodes WORDS`)."""
    return subprocess.run([os.path.join(BUILD, "tests", "support", "barcodes", "barcodes")] + list(words),
                          capture_output=True, text=True, check=True).stdout.strip()


def wrong_check_digit(code):
    """The code with its check digit (its last character) another digit."""
    return code[:-1] + str((int(code[-1]) + 1) % 10)


# Two buttons side by side at the bottom: the barcode screen (Scan, Cancel);
# one in the middle: the door and old-pack screens (Cancel).
SWIPE = [(150, 340, w.grey(240)), (400, 340, w.grey(205)), (600, 340, w.grey(240))]
ONE_CANCEL = [(150, 340, w.grey(205)), (400, 340, w.grey(240)), (600, 340, w.grey(205))]
NO_BUTTON = [(150, 340, w.grey(205)), (400, 340, w.grey(205)), (600, 340, w.grey(205))]


def main():
    name = sys.argv[3] if len(sys.argv) > 3 else ""
    road = {"change": change, "refused": refused}.get(name)
    if road is None:
        w.fail("no road " + name)
    with w.program("pack_walk_" if road is change else "pack_walk_" + name + "_") as (run, root, _, log):
        w.log_in(run, log)
        if sample_data(root, "CalibrationInformation/Barcode") != pack_code(1):
            w.fail("the staged root has not pack 1 in place")
        # The start-up asked the board for the pack and its door: both answered.
        w.wait_for(lambda: count(root, "12 0C 03") >= 1 and count(root, "12 0C 04") >= 1, 20,
                   "the start-up's queries")
        print("walk done: " + road(root), flush=True)


def to_barcode_screen(root, shots=False):
    """From the main menu: Configuration, its measurement tab, Change Pack; the
    door opened and the old pack taken out: the barcode screen, its scan asked
    for."""
    w.tap(650, 360, 1.0)
    if shots:
        w.shot("config_general")
    w.tap(210, 87, 0.8)
    if shots:
        w.shot("config_measure")
    doors = count(root, "12 0C 04")
    w.tap(490, 275, 0.5)
    w.wait_for(lambda: count(root, "12 0C 04") > doors, 20, "the door asked for")
    w.on_screen(ONE_CANCEL, "the open-the-door screen")
    if shots:
        w.shot("open_cover")
    # The door opens: the program asks whether a pack is in; it is.
    packs = count(root, "12 0C 03")
    board(root, "door-open")
    w.wait_for(lambda: count(root, "12 0C 03") > packs, 20, "the pack asked for")
    time.sleep(1.0)
    if shots:
        w.shot("remove_pack")
    # The old pack out: the barcode screen and its scan request.
    board(root, "pack-out")
    w.on_screen(SWIPE, "the barcode screen")
    time.sleep(0.5)


def pack_queries(root):
    """The pack queries the board got: each sends it the scanned barcode."""
    return count(root, "12 02")


def change_pack(root, number):
    """Plays a whole pack change to pack `number`, from the main menu to its
    success box (left up); the box's screenshot."""
    to_barcode_screen(root, shots=True)
    w.shot("swipe")
    scan_new(root, number)
    return completed(root)


def scan_new(root, number):
    """The new pack's barcode: the board is asked for the pack it names."""
    q.scan(root, "pack", str(number))
    w.wait_for(lambda: any(line.startswith("12 02") for line in w.board_log(root).splitlines()[-5:]) and
               count(root, "12 01 00") >= 1, 20, "the new pack's query")


def completed(root):
    """The pack the board was just asked for is accepted: put in and the door
    closed; the success box's screenshot (the box left up)."""
    w.on_screen(NO_BUTTON, "the insert-the-pack screen")
    insert = w.shot("insert_pack")
    # The new pack in: the close-the-door screen.
    board(root, "pack-in")
    q.screen_changes(insert, "the close-the-door screen")
    w.shot("close_cover")
    # The door closes: the change is completed and says so.
    events = len(q.rows(root, "select Event from NoteDB where Event = '4'"))
    board(root, "door-close")
    w.wait_for(lambda: len(q.rows(root, "select Event from NoteDB where Event = '4'")) > events, 20,
               "the pack change in the event log")
    time.sleep(1.0)
    return w.shot("succeeded")


def put_in(root, number):
    """The pack the board was just asked for is accepted: put in, the door
    closed, the success box answered; the main menu."""
    box = completed(root)
    # The box's OK button; then the main menu.
    w.tap(*w.BOX_OK, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu after the change")
    w.shot("main_menu")
    # What the change stored.
    for key, want in (("CalibrationInformation/Barcode", pack_code(number)),
                      ("CalibrationInformation/RemainTimesOpen", "100"), ("CaliOutAbnormal", "0"),
                      ("CaliDoorOpenAbnormal", "0")):
        got = sample_data(root, key)
        if got != want:
            w.fail("%s is %r, not %r (%s)" % (key, got, want, box))


def change(root):
    new = pack_code(2)
    to_barcode_screen(root, shots=True)
    w.shot("swipe")
    scan_new(root, 2)
    put_in(root, 2)
    minutes = int(sample_data(root, "CalibrationInformation/RemainDaysOpen"))
    if minutes != 30 * 1440:
        w.fail("open life of %d minutes, not 30 days" % minutes)
    registered = q.rows(root, "select Barcode, Times, Days from CaliDB where Barcode = '%s'" % new)
    if len(registered) != 1 or int(registered[0][1]) != 100 or int(registered[0][2]) != 120:
        w.fail("pack register: %r" % (registered,))
    return "pack %s in, 100 uses, 120 days to expiry, event logged" % new


def unasked(root, what, *others):
    """A card scanned while no scan is asked for: its box, which must say
    something else than the boxes of `others` (signatures); its signature."""
    q.scan(root, "card", "KBA")
    text = w.box_text(w.answer_box(what))
    for name, other in others:
        if text == other:
            w.fail("%s says the same as the %s" % (what, name))
    return text


# The barcode screen's Scan button.
SCAN = (260, 365)


def refused(root):
    # The answers to a card nobody asked for: Scan Card on the main menu; no
    # barcode expected on the database and service screens.
    q.scan(root, "hello")
    unknown = ("unknown barcode box", w.box_text(w.answer_box("unknown barcode box")))
    tap_card = ("tap scan card box", unasked(root, "tap scan card box", unknown))
    menu = w.shot("main_menu")
    w.tap(150, 360, 0.2)
    q.screen_changes(menu, "the database screen")
    none = unasked(root, "no barcode on the database screen", unknown, tap_card)
    w.tap(700, 395, 1.0)  # Home
    w.on_screen(w.MAIN_MENU, "the main menu")
    w.tap(650, 360, 1.0)
    config = w.shot("config_general")
    w.tap(675, 275, 0.2)  # Service
    q.screen_changes(config, "the service screen")
    if unasked(root, "no barcode on the service screen", unknown, tap_card) != none:
        w.fail("the service screen says something else than the database screen")
    service = w.shot("service")
    w.tap(700, 395, 0.2)  # Back
    q.screen_changes(service, "the configuration screen")
    w.tap(700, 395, 1.0)  # Home
    w.on_screen(w.MAIN_MENU, "the main menu")

    # A change whose new pack has expired: the refusal's box; the barcode
    # screen stays and asks for nothing until Scan is tapped.
    to_barcode_screen(root)
    board(root, "pack-expired")
    queries = pack_queries(root)
    q.scan(root, "pack", "2")
    w.wait_for(lambda: pack_queries(root) > queries, 20, "the expired pack's query")
    expired = ("expired pack box", w.box_text(w.answer_box("expired pack box")))
    w.on_screen(SWIPE, "the barcode screen after the refusal")
    # A pack scanned now is told to tap Scan first; the change goes on.
    q.scan(root, "pack", "4")
    tap_scan = w.box_text(w.answer_box("tap scan box"))
    for name, other in (unknown, tap_card, ("no barcode box", none), expired):
        if tap_scan == other:
            w.fail("the pack scanned before Scan says the same as the " + name)
    w.on_screen(SWIPE, "the barcode screen after the unasked pack")
    if pack_queries(root) != queries + 1:
        w.fail("the pack scanned before Scan went to the board")
    # Scan tapped first: the same pack goes in.
    w.tap(*SCAN, 1.0)
    q.scan(root, "pack", "4")
    w.wait_for(lambda: pack_queries(root) > queries + 1, 20, "the second pack's query")
    put_in(root, 4)

    # The box of a card with a wrong check digit where a card is asked for
    # (a liquid QC's card screen, its Return back to the main menu): it says
    # to scan again.
    w.tap(400, 360, 1.0)  # QC
    packs, states = pack_queries(root), w.count(root, "12 6A 00")
    w.tap(400, 168, 0.5)  # the liquid QC's blood-gas control
    w.wait_for(lambda: pack_queries(root) > packs, 20, "the liquid QC's pack query")
    # The card scan is armed once the board answered its state query.
    w.wait_for(lambda: w.count(root, "12 6A 00") > states, 20, "the liquid QC's state query")
    time.sleep(1.0)
    q.scan(root, wrong_check_digit(code_of("card", "KBA")))
    scan_again = ("card's check digit box", w.box_text(w.answer_box("card check digit box")))
    w.tap(400, 365, 1.0)  # Return
    w.on_screen(w.MAIN_MENU, "the main menu after the liquid QC")
    # A change whose pack's barcode has a wrong check digit: a box of its own,
    # naming Scan; the pack goes nowhere, and the next is asked for only once
    # Scan is tapped.
    to_barcode_screen(root)
    queries = pack_queries(root)
    q.scan(root, wrong_check_digit(pack_code(7)))
    checksum = w.box_text(w.answer_box("pack check digit box"))
    for name, other in (unknown, tap_card, ("no barcode box", none), expired, ("tap scan box", tap_scan),
                        scan_again):
        if checksum == other:
            w.fail("the pack's wrong check digit says the same as the " + name)
    w.on_screen(SWIPE, "the barcode screen after the check digit")
    q.scan(root, "pack", "7")
    if w.box_text(w.answer_box("tap scan box after the check digit")) != tap_scan:
        w.fail("a pack scanned after the check digit's box is not told to tap Scan")
    if pack_queries(root) != queries:
        w.fail("a pack went to the board after the check digit's box")
    w.tap(*SCAN, 1.0)
    q.scan(root, "pack", "7")
    w.wait_for(lambda: pack_queries(root) > queries, 20, "pack 7's query")
    put_in(root, 7)

    # Two refused packs end a change: its failure box, the old pack back on
    # record (flagged removed).
    to_barcode_screen(root)
    board(root, "pack-expired")
    queries = pack_queries(root)
    q.scan(root, "pack", "5")
    w.wait_for(lambda: pack_queries(root) > queries, 20, "pack 5's query")
    if w.box_text(w.answer_box("expired pack 5 box")) != expired[1]:
        w.fail("pack 5 is not refused as expired")
    w.on_screen(SWIPE, "the barcode screen after the first refusal")
    w.tap(*SCAN, 1.0)
    board(root, "pack-expired")
    q.scan(root, "pack", "6")
    w.wait_for(lambda: pack_queries(root) > queries + 1, 20, "pack 6's query")
    w.wait_for(lambda: w.box_shown(w.shot("current")), 30, "the expired pack 6 box")
    # The refusal that ends the change says the pack has expired and asks
    # for no other one: not the first refusal's text, which does.
    last = w.box_text(w.shot("expired_pack_6_box"))
    if last == expired[1]:
        w.fail("the refusal that ends the change asks for another pack")
    # Its OK brings the failure box at once.
    w.tap(*w.BOX_OK)
    w.wait_for(lambda: w.box_text(w.shot("current")) != last, 20, "the box after the second refusal")
    if w.box_text(w.answer_box("change failed box")) in (last, expired[1]):
        w.fail("no failure box after the second refusal")
    w.on_screen(w.MAIN_MENU, "the main menu after the failed change")
    w.shot("main_menu_failed")
    for key, want in (("CalibrationInformation/Barcode", pack_code(7)), ("CaliOutAbnormal", "1")):
        if sample_data(root, key) != want:
            w.fail("%s is %r after the failed change" % (key, sample_data(root, key)))
    if q.rows(root, "select Barcode from CaliDB where Barcode in ('%s', '%s')" % (pack_code(5), pack_code(6))):
        w.fail("a refused pack is in the register")
    return "unasked cards answered by screen; expired pack, unasked pack told to tap Scan, pack 4 in; " \
        "a wrong check digit told to tap Scan, pack 7 in; two expired packs ended the change"


if __name__ == "__main__":
    main()
