#!/usr/bin/env python3
"""The README's QC recipe and proficiency steps through the real program.

qc_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with a root
and print folder of its own, logs in with the printed service password, taps
QC and the liquid QC's blood-gas control, scans a card with a wrong check
digit (its box, then a card told to tap Scan Card), taps Scan Card and scans
a card and the level-1 blood-gas control material with scripts/scan.sh (on
the material screen first a card, which spends the material scan it asked
for: then a material is told to tap Scan control, a card that it is scanned
already; Scan control and a material with a wrong check digit, its box, then
a material told to tap Scan control; with Scan control tapped two materials
at once, the second told that the card and the material are scanned), waits
for the result screen and checks the stored record; taps Back, then runs a
proficiency test (card; a control material under the lot scan told it is no
lot, the field left empty; a lot then told to tap Scan Lot; Scan Lot, the lot
typed and Confirm; a card scanned after it answered, not taken as the lot) to
its stored record. Saves a screenshot of each step
(QUVO_SCREENSHOT_DIR). Needs DISPLAY (gui-run.sh gives a private one).
"""
import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)

SOURCE, BUILD = sys.argv[1], sys.argv[2]


def sent(root, prefix):
    """True once the board got a command whose logged bytes start so."""
    return w.count(root, prefix) > 0


def text_line(path):
    """A signature of the screen's instruction line (not the status bar's clock)."""
    return subprocess.run(["convert", path, "-crop", "800x60+0+130", "-format", "%#", "info:"],
                          capture_output=True, text=True, check=True).stdout.strip()


def lot_field(path):
    """A signature of the proficiency lot screen's lot field."""
    return subprocess.run(["convert", path, "-crop", "290x40+255+175", "-format", "%#", "info:"],
                          capture_output=True, text=True, check=True).stdout.strip()


def screen_changes(before, what, seconds=30):
    """Waits until the instruction line differs from the shot `before`: the
    workflow has moved on (its scan request goes out before it redraws)."""
    ref = text_line(before)
    w.wait_for(lambda: text_line(w.shot("current")) != ref, seconds, what)
    time.sleep(0.5)


def service_screen():
    """From the main menu to the service screen: Configuration, then its
    service button, each screen waited for and kept as a screenshot."""
    menu = w.shot("main_menu")
    w.tap(650, 360, 0.8)  # Configuration
    screen_changes(menu, "the configuration menu")
    config = w.shot("config")
    w.tap(675, 275, 0.8)  # the service screen
    screen_changes(config, "the service screen")
    w.shot("service")


def scan(root, *words):
    w.script(root, "scan", *words)


def rows(root, query):
    db = os.path.join(root, "home", "quvo", "data", "information.db")
    try:
        with sqlite3.connect("file:" + db + "?mode=ro", uri=True) as c:
            return c.execute(query).fetchall()
    except sqlite3.Error:
        return []


def main():
    with w.program("qc_walk_") as (run, root, _, log):
        walk(run, root, log)


# The proficiency lot screen's Scan Lot button.
SCAN_LOT = (160, 365)
# The material screen's Scan control button and the card screen's Scan Card.
SCAN_CONTROL = (400, 265)
SCAN_CARD = (400, 265)


def differs(text, what, others):
    """The box signature `text` of `what` is none of the (name, signature)
    pairs in others."""
    for name, other in others:
        if text == other:
            w.fail("%s says the same as the %s" % (what, name))
    return text


def walk(run, root, log):
    w.log_in(run, log)
    # The box of a text that is no barcode of ours, to tell others from it,
    # and of a card scanned before Scan Card on the main menu.
    scan(root, "hello")
    unknown = w.box_text(w.answer_box("unknown barcode box"))
    scan(root, "card", "KBA")
    tap_card = differs(w.box_text(w.answer_box("tap scan card box")), "a card before Scan Card",
                       [("unknown barcode box", unknown)])
    # 1. QC, then the liquid QC's blood-gas control: measure type 2.
    w.tap(400, 360, 1.0)
    w.shot("menu")
    w.tap(400, 168, 0.5)
    w.wait_for(lambda: sent(root, "12 01 02"), 20, "the liquid QC announced to the board")
    w.wait_for(lambda: sent(root, "12 02"), 20, "the pack sent to the board")
    # The card scan is armed once the board, asked after the pack, is ready.
    w.wait_for(lambda: sent(root, "12 6A 00"), 20, "the board's state asked")
    time.sleep(1.0)
    card_screen = w.shot("scan_card")
    # A card with a wrong check digit: refused with a box of its own, which
    # names Scan Card, as the refusal spent the scan; a card scanned straight
    # after it is told to tap Scan Card, and goes nowhere.
    import pack_walk as pw  # its barcode helpers (it imports this walk)
    scan(root, pw.wrong_check_digit(pw.code_of("card", "KBA")))
    check_digit = differs(w.box_text(w.answer_box("card check digit box")), "a card's wrong check digit",
                          [("unknown barcode box", unknown), ("tap scan card box", tap_card)])
    scan(root, "card", "KBA")
    if w.box_text(w.answer_box("tap scan card box after the check digit")) != tap_card:
        w.fail("a card after the check digit's refusal is not told to tap Scan Card")
    if sent(root, "12 03"):
        w.fail("a card went to the board after the check digit's refusal")
    # 2. Scan Card, then the card; the board takes it and the material screen
    # asks for the control.
    w.tap(*SCAN_CARD, 0.5)
    w.wait_for(lambda: w.count(root, "12 6A 00") == 2, 20, "the state asked again at Scan Card")
    time.sleep(1.0)
    scan(root, "card", "KBA")
    w.wait_for(lambda: sent(root, "12 03"), 20, "the card barcode sent to the board")
    screen_changes(card_screen, "the material screen")
    w.shot("scan_material")
    # A card under the material scan the screen asked for: refused, and the
    # scan is spent. A material scanned then is told to tap Scan control (not
    # Scan Card, which this screen has not), a card that it is scanned
    # already; neither goes to the board.
    scan(root, "card", "KBA")
    seen = [("unknown barcode box", unknown), ("tap scan card box", tap_card)]
    seen.append(("card for a material box", differs(w.box_text(w.answer_box("card for a material box")),
                                                     "a card under the material scan", seen)))
    scan(root, "qc", "liquid-bg", "1")
    seen.append(("tap scan control box", differs(w.box_text(w.answer_box("tap scan control box")),
                                                 "a material before Scan control", seen)))
    scan(root, "card", "KBA")
    seen.append(("card scanned box", differs(w.box_text(w.answer_box("card scanned box")),
                                             "a card on the material screen", seen)))
    if sent(root, "12 07"):
        w.fail("a material scanned before Scan control went to the board")
    # A material with a wrong check digit under Scan control: its own box,
    # naming Scan control; a material straight after it is told to tap it.
    w.tap(*SCAN_CONTROL, 0.5)
    scan(root, pw.wrong_check_digit(pw.code_of("qc", "liquid-bg", "1")))
    seen.append(("material check digit box", differs(w.box_text(w.answer_box("material check digit box")),
                                                     "a material's wrong check digit", seen + [("card check digit box",
                                                                                                check_digit)])))
    scan(root, "qc", "liquid-bg", "1")
    if w.box_text(w.answer_box("tap scan control box after the check digit")) != dict(seen)["tap scan control box"]:
        w.fail("a material after the check digit's refusal is not told to tap Scan control")
    if sent(root, "12 07"):
        w.fail("a material went to the board after the check digit's refusal")
    # 3. Scan control, then the level-1 blood-gas control material twice at
    # once (the program held meanwhile): the first goes to the board, the
    # second, while the board has it, is told the card and the material are
    # both scanned.
    w.tap(*SCAN_CONTROL, 0.5)
    with w.held(run):
        scan(root, "qc", "liquid-bg", "1")
        scan(root, "qc", "liquid-bg", "1")
    w.wait_for(lambda: sent(root, "12 07"), 20, "the material barcode sent to the board")
    differs(w.box_text(w.answer_box("both scanned box")), "a material while the board has one", seen)
    if w.count(root, "12 07") != 1:
        w.fail("the second material went to the board too")
    # 4. The board puts the card in and measures; 5. the result.
    w.wait_for(lambda: sent(root, "12 05 01"), 30, "the measurement started with the card in")
    time.sleep(0.5)
    w.shot("calibrating")
    query = "select QCType, Level, QCLot, pHResult, NaResult, pHCaliRt from LiquidCtlDB"
    w.wait_for(lambda: len(rows(root, query)) == 1, 60, "the stored QC record")
    time.sleep(1.5)
    result = w.shot("liquid_result")
    qc_type, level, lot, ph, na, cali = rows(root, query)[0]
    if (qc_type, level, lot, cali) != ("CommonQC", "1", "20260615", "Pass"):
        w.fail("stored QC record %r" % (rows(root, query)[0],))
    # Level 1 is the acidotic control: pH 7.10-7.20, Na 115-125.
    if not (7.05 < float(ph) < 7.25 and 110 < float(na) < 130):
        w.fail("stored QC values pH %s Na %s" % (ph, na))
    if not w.result_screen(result):
        w.fail("no result screen: " + result)
    # Back: the main menu.
    w.tap(700, 397, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu after the QC run")
    # The proficiency test: QC, Proficiency test; card, lot, Confirm.
    time.sleep(2.0)  # the QC run's card comes out first
    states = w.count(root, "12 6A 00")
    w.tap(400, 360, 1.0)
    w.tap(660, 168, 0.5)
    w.wait_for(lambda: sent(root, "12 01 04"), 20, "the proficiency test announced to the board")
    w.wait_for(lambda: w.count(root, "12 6A 00") > states, 20, "the board's state asked for the proficiency test")
    time.sleep(1.0)
    card_screen = w.shot("proficiency_scan_card")
    scan(root, "card", "KBB")
    w.wait_for(lambda: w.count(root, "12 03") == 2, 20,
               "the second card barcode sent to the board")
    screen_changes(card_screen, "the lot screen")
    # A control material under the lot scan is no lot: told so in a box of its
    # own, and the field stays empty.
    lot_screen = w.shot("proficiency_lot")
    scan(root, "qc", "liquid-bg", "1")
    not_lot = differs(w.box_text(w.answer_box("not a lot box")), "a material under the lot scan", seen)
    if lot_field(w.shot("proficiency_lot_after_material")) != lot_field(lot_screen):
        w.fail("the lot field changed after a material under the lot scan")
    # A lot then, the scan spent: told to tap Scan Lot first, not that the
    # barcode is unknown or no lot.
    scan(root, "2024030512")
    tap_lot = w.box_text(w.answer_box("tap scan lot box"))
    if tap_lot in (unknown, not_lot):
        w.fail("a lot scanned before Scan Lot is called an unknown barcode or no lot")
    # Scan Lot, then the lot typed instead and Confirm, which ends the lot
    # scan: a card read by mistake afterwards is answered, not taken as the
    # lot.
    w.tap(*SCAN_LOT, 0.5)
    w.type_on_keyboard(400, 195, "2024030513")
    w.shot("proficiency_lot_typed")
    w.tap(400, 365, 0.5)
    w.wait_for(lambda: w.count(root, "12 07") == 2, 20, "the proficiency test's lot step sent to the board")
    time.sleep(1.0)
    scan(root, "card", "KBA")
    if w.box_text(w.answer_box("a card after Confirm box")) in (not_lot, tap_lot):
        w.fail("a card scanned after Confirm met the lot scan")
    query = "select QCLot, pHResult, NaResult from ProficiencyMeasureDB"
    w.wait_for(lambda: len(rows(root, query)) == 1, 60, "the stored proficiency record")
    time.sleep(1.5)
    w.shot("proficiency_result")
    p_lot, p_ph, p_na = rows(root, query)[0]
    if p_lot != "2024030513" or not (7.2 < float(p_ph) < 7.5 and 138 < float(p_na) < 156):
        w.fail("stored proficiency record %r" % (rows(root, query)[0],))
    print("walk done: QC level %s pH %s Na %s; proficiency lot %s pH %s Na %s" % (level, ph, na, p_lot, p_ph, p_na),
          flush=True)


if __name__ == "__main__":
    main()
