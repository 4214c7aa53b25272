#!/usr/bin/env python3
"""The error roads of the README's "Try a sample on a PC" through the real program.

roads_walk.py SOURCE BUILD ROAD: starts scripts/run.sh on BUILD's programs
with a root of its own, logs in with the printed service password and plays
one road with scripts/board.sh and scripts/scan.sh:
  calibration  the card's calibration fails in K: the failure box names it,
               its OK brings the card out and the main menu back; Scan Card
               refuses that card again (used), and again takes a new card to
               its patient screen; no record is stored, the failed calibration is
               counted
  error        the board reports a sample clot while it measures: the error
               box shows, the run is cancelled and the card comes out; the
               error log holds the code at level 1 and the statistics count
               the clot
  qc           a liquid QC run measures K above the material's range: the
               stored record has K out of its range and the run judged failed;
               its materials are scanned right after the card, the first of
               another run (refused with its box), the second straight after
  instrument   a power fault, a low battery and the mains back, a board not
               ready (its pressure fault with the error icon), a human card, a
               pack running low and then expired, each with its box (the fault
               in the error log; a card scanned after the expired pack's box is
               told the pack has expired), and the power key, which shuts the
               program down
  simulators   an expired card's run whose first result brings an internal
               simulator check that fails, a sample then refused (a card
               scanned while its box is up and after it told the lock-out
               again), and an external simulator check that fails; each with
               its box, the checks stored
  refused      a refused run stays refused: a card scanned on the main menu,
               then, each after a Scan Card that armed the scan, a low
               battery, a board not ready, the pack door open, a card pushed
               in, a human card, a barcode of another kind and the pack taken
               out: each refusal's box, and a card scanned while it is up and
               again after it is told to tap Scan Card, or, while the refusal
               stands (the battery, the door, the card in, the pack), told
               that refusal, which Scan Card would only give again; no card
               reaches the board; nothing is stored
  refused-qc   the same on the QC roads, from a staged pack used up: the pack
               used up for a card before Scan Card, at Scan Card and at a
               liquid QC, a pack change straight after that run's Return, the
               board not ready when a liquid QC and a proficiency test are
               entered (a pressure fault pending: its box with the error
               icon, no scan armed), a card in at a calibration
               verification and at a liquid QC's control-material screen (a
               material scanned after Scan control's refusal told that
               refusal, not to tap a button), the battery going low at a
               liquid QC's control-material screen (the run cancelled, a
               material then going nowhere), the pack expired between two
               Scan Cards and at a liquid QC
  refused-demo the demonstration log-in: a card pushed in after a Scan Card,
               and Scan Card with the card in: each box, and a card read
               while it is up and again after it is told the card is in;
               the demonstration never shows its insert screen until a Scan
               Card passes and takes the next card, which then runs
  refused-version  the board's software older than the program needs (the
               service screen asks the board again): Scan Card refused with
               its box, a card read under it and after it told that refusal,
               which stands; brought up to date, the next card taken
  printer      the thermal printer answers once at start-up and then no more
               (its line silent): Print on the result and Print on the
               patient record list each give the box that the printer is not
               connected, and nothing is printed
  refused-used a card used by a sample run scanned again at a proficiency
               test, a calibration verification and a liquid QC: refused as
               used, a card read under the box and after it told to tap Scan
               Card, and the run's Scan Card still asks for another card (the
               last one goes to the board)
  one-box      one box for one warning on the QC screen: the low battery's
               box, the same unknown barcode scanned four times and a power
               fault while it is up, the board polled all the while: one box
               each, so three OKs leave no box and nothing started on the QC
               screen below (its External simulator lies under OK); each comes
               back only when its cause is raised anew
Saves a screenshot of each step (QUVO_SCREENSHOT_DIR). Needs DISPLAY
(gui-run.sh gives a private one).
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)
import qc_walk as q  # noqa: E402  (its scan and record helpers)
import pack_walk as pw  # noqa: E402  (the pack change)

SOURCE, BUILD, ROAD = sys.argv[1], sys.argv[2], sys.argv[3]


def board(root, *words):
    w.script(root, "board", *words)


count = w.count


# The box helpers (shared with the other walks).
BOX_OK = w.BOX_OK
box_shown = w.box_shown
answer_box = w.answer_box
box_text = w.box_text


def statistics(root, counter):
    """The counter's values over every period of the usage statistics."""
    path = os.path.join(root, "home", "quvo", "data", "DataStatistics.xml")
    try:
        text = open(path).read()
    except OSError:
        return []
    return [int(v) for v in re.findall("<" + counter + r">(\d+)</" + counter + ">", text)]


def stored(root):
    """The patient records stored (none while the table is not made yet)."""
    return q.rows(root, "select Accession from PatientMeasureDB")


def start_sample(root, confirm=True):
    start_sample_with(root, ["card", "KBA"], confirm)


def start_sample_with(root, card, confirm=True):
    """Sample type, Scan Card and the card, up to the patient screen (and its
    Confirm)."""
    w.tap(400, 110, 0.5)
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: count(root, "12 6A 00") >= 1, 20, "the instrument-state query")
    q.scan(root, *card)
    w.wait_for(lambda: "12 04 32" in w.board_log(root), 20, "the sample type sent to the board")
    w.on_screen(w.PATIENT, "the patient screen")
    if confirm:
        w.tap(700, 400, 0.5)


def calibration(root):
    note_unknown_box(root)
    board(root, "calibration-fail", "K")
    start_sample_with(root, ["card", "KBA", "7"])
    # The operator's parameters that must pass go to the board as it calibrates.
    w.wait_for(lambda: "12 0D" in w.board_log(root), 30, "the calibration-select mask")
    w.wait_for(lambda: box_shown(w.shot("current")), 30, "the calibration failure box")
    w.shot("failure_box")
    if "12 09" in w.board_log(root):
        w.fail("the run went on to sampling after the failed calibration")
    w.tap(*BOX_OK)
    # Its OK removes the sample: the board is told and the card comes out.
    w.wait_for(lambda: "12 0E" in w.board_log(root), 20, "the sample removal sent to the board")
    w.on_screen(w.MAIN_MENU, "the main menu after the failure")
    w.shot("main_menu")
    if stored(root):
        w.fail("a record was stored for the failed calibration")
    w.wait_for(lambda: sum(statistics(root, "CaliResultFail")) > 0, 20, "the failed calibration counted")
    # Back at the card scan: the next card can be scanned.
    time.sleep(1.0)  # the card comes out
    w.tap(400, 110, 0.5)
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: count(root, "12 6A 00") >= 2, 20, "the second instrument-state query")
    # The card that failed has calibrated once: it is used.
    q.scan(root, "card", "KBA", "7")
    answer_box("used card box")
    if count(root, "12 03") != 1:
        w.fail("the used card went to the board")
    # The refusal ended the scan: a new card scanned now is told to wait.
    q.scan(root, "card", "KBB")
    answer_tap_box("tap scan card box")
    if count(root, "12 03") != 1:
        w.fail("a card went to the board after the used card's refusal")
    # Scan Card again for a new one.
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: count(root, "12 6A 00") >= 3, 20, "the third instrument-state query")
    q.scan(root, "card", "KBB")
    w.wait_for(lambda: count(root, "12 03") >= 2, 20, "the next card's barcode sent to the board")
    w.on_screen(w.PATIENT, "the next card's patient screen")
    w.shot("next_card")
    return "calibration failure in K shown, card removed, the same card refused as used, the next card taken"


def error(root):
    # Unconfirmed, the patient screen holds the run's result back for ten
    # seconds after the values, so the error surely comes while it runs.
    start_sample(root, confirm=False)
    w.wait_for(lambda: "12 09" in w.board_log(root), 30, "the correction factors (sampling)")
    if box_shown(w.shot("current")):
        w.fail("a box before the error")
    board(root, "error", "2068")
    w.wait_for(lambda: box_shown(w.shot("current")), 30, "the board error box")
    w.shot("error_box")
    # A level-1 error ends the run: the board is told to cancel.
    w.wait_for(lambda: "12 05 03" in w.board_log(root), 20, "the cancel sent to the board")
    w.tap(*BOX_OK)
    w.on_screen(w.MAIN_MENU, "the main menu after the error")
    w.shot("after_error")
    errors = q.rows(root, "select Code, Level from ErrorDB")
    if ("2068", "1") not in [(str(c), str(lv)) for c, lv in errors]:
        w.fail("error log %r" % (errors,))
    w.wait_for(lambda: sum(statistics(root, "SampleClot")) > 0, 20, "the clot counted in the statistics")
    if stored(root):
        w.fail("a record was stored for the cancelled run")
    return "error 2068 shown, logged %r, clots counted %d" % (errors, sum(statistics(root, "SampleClot")))


def shown_inside(value, low, high):
    """The program's judgement of a stored QC value: the board sends values at
    the resolution they are shown with, as single floats, and the program
    compares them with the limits as shown, so a value a float's noise off a
    limit is at the limit and inside."""
    v, lo, hi = float(value), float(low), float(high)
    def noise(x):
        return 1e-5 * max(1.0, abs(x))
    return lo - noise(lo) <= v <= hi + noise(hi)


# (value, low, high, inside): values as stored from the board's floats.
SHOWN_CASES = [("7.34999990", "7.35", "7.45", True), ("7.45000010", "7.35", "7.45", True),
               ("7.349", "7.35", "7.45", False), ("7.451", "7.35", "7.45", False),
               ("4.40000010", "3.6", "4.4", True), ("4.41", "3.6", "4.4", False), ("40", "38", "46", True)]


def qc(root):
    for case in SHOWN_CASES:
        if shown_inside(*case[:3]) != case[3]:
            w.fail("judgement of %r" % (case,))
    board(root, "qc-out", "K", "high")
    w.tap(400, 360, 1.0)
    w.tap(400, 168, 0.5)
    w.wait_for(lambda: q.sent(root, "12 02"), 20, "the pack sent to the board")
    w.wait_for(lambda: q.sent(root, "12 6A 00"), 20, "the board's state asked")
    time.sleep(1.0)
    w.shot("scan_card")
    q.scan(root, "card", "KBA")
    w.wait_for(lambda: q.sent(root, "12 03"), 20, "the card barcode sent to the board")
    # A material at once, while the board still takes the card: kept, and sent
    # once the board took it. It is a calibration verification's, refused as
    # of another run; the right one is scanned straight after that box.
    q.scan(root, "qc", "calver-bg", "2")
    w.wait_for(lambda: count(root, "12 07") >= 1, 20, "the material scanned with the card sent to the board")
    answer_box("material of another run box")
    q.scan(root, "qc", "liquid-bg", "2")
    w.wait_for(lambda: count(root, "12 07") >= 2, 20, "the second material sent to the board")
    params = ["pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl", "Glu", "Lac", "Hct", "Cre", "BUN"]
    cols = ", ".join("%sResult, %sLow, %sHigh, %sPf, %sLock" % (p, p, p, p, p) for p in params)
    query = "select Level, " + cols + " from LiquidCtlDB"
    w.wait_for(lambda: len(q.rows(root, query)) == 1, 60, "the stored QC record")
    time.sleep(1.5)
    w.shot("result")
    row = q.rows(root, query)[0]
    judged = {p: tuple(row[1 + 5 * i:6 + 5 * i]) for i, p in enumerate(params)}
    k, low, high, k_pf, _ = judged["K"]
    # Level 2, the normal control: K 3.6 to 4.4 mmol/L.
    if row[0] != "2" or not float(k) > float(high) or float(low) != 3.6 or float(high) != 4.4 or k_pf != "OutControl":
        w.fail("stored QC record K %r of %r" % (judged["K"], row))
    # Every other value of the card's is judged by its own range (one may
    # fall outside by chance); lock code 1 marks those the run has not.
    for p, (v, lo, hi, pf, lock) in judged.items():
        if lock == "1":
            continue
        inside = shown_inside(v, lo, hi)
        if pf != ("UnderControl" if inside else "OutControl"):
            w.fail("%s %s in %s..%s judged %s" % (p, v, lo, hi, pf))
    return "QC K %s outside %s..%s judged %s" % (k, low, high, k_pf)


def sample_data(root, key):
    """A value of the instrument's state document, "" when it has none."""
    path = os.path.join(root, "home", "quvo", "data", "SampleData.xml")
    try:
        text = open(path).read()
    except OSError:
        return ""
    for part in key.split("|")[:-1]:
        at = text.find("<" + part + ">")
        if at < 0:
            return ""
        text = text[at:]
    m = re.search("<" + key.split("|")[-1] + ">([^<]*)<", text)
    return m.group(1) if m else ""


# The message of the box for a barcode of no kind, as this run shows it.
UNKNOWN = []


def note_unknown_box(root):
    """Scans a text that is no barcode of ours on the main menu and keeps its
    box's message, to tell the boxes that must say something else from it."""
    q.scan(root, "hello")
    UNKNOWN.append(box_text(answer_box("unknown barcode box")))


def answer_tap_box(what):
    """The box for a card scanned while no scan was asked for: it tells the
    operator to tap Scan Card, not that the barcode is unknown; its picture."""
    path = answer_box(what)
    if not UNKNOWN or box_text(path) == UNKNOWN[0]:
        w.fail(what + ": the card is called an unknown barcode: " + path)
    return path


# The message of the box for a card scanned while no scan is armed.
TAP = []


def note_tap_box(root):
    """Scans a card on the main menu before any Scan Card and keeps its box's
    message: what a card scanned while no scan is armed is told."""
    q.scan(root, "card", "KBA")
    TAP.append(box_text(answer_tap_box("tap scan card box")))


def records(root):
    """How many records the runs of every kind stored."""
    return sum(len(q.rows(root, "select Accession from " + table))
               for table in ("PatientMeasureDB", "LiquidCtlDB", "CalverDB", "ProficiencyMeasureDB"))


def answer_boxes(what, n):
    """Answers n boxes stacked on the screen, the top one first (each to
    close, or to show the one below), and then finds no box left."""
    for i in range(n):
        w.wait_for(lambda: box_shown(w.shot("current")), 20, "%s: box %d of %d" % (what, i + 1, n))
        top = box_text(w.shot("current"))
        w.tap(*BOX_OK)
        w.wait_for(lambda: not box_shown(w.shot("current")) or box_text(w.shot("current")) != top, 20,
                   "%s: box %d answered to go" % (what, i + 1))
    time.sleep(1.0)
    if box_shown(w.shot("current")):
        w.fail("%s: more than %d box(es): %s" % (what, n, w.shot(what.replace(" ", "_") + "_extra_box")))


# Serial numbers of the cards scanned at refusals: each card a new one, so no
# card is refused as used in place of what is tested.
SERIALS = iter(range(11, 999))


# What a card scanned under a refusal's box and after it is told: to tap Scan
# Card (the refusal is over once answered), the refusal itself (it stands, and
# Scan Card would only give it again; scanned while its box is up the card
# adds no box of the same), or another refusal that stands meanwhile.
TAP_SCAN, OWN, OTHER = "tap scan card", "the refusal again", "another refusal"


def refused_under_box(root, what, answer=TAP_SCAN):
    """A refusal's box comes up, with a scan armed before it or none: a card
    scanned while the box is up and again once it is answered gets `answer`.
    No card's code reaches the board, no run starts, nothing is stored. The
    refusal's message signature."""
    cards, stored_before = count(root, "12 03"), records(root)
    name = what.replace(" ", "_")
    w.wait_for(lambda: box_shown(w.shot("current")), 30, "the %s box" % what)
    time.sleep(0.5)
    refusal = box_text(w.shot(name + "_box"))
    if TAP and refusal == TAP[0]:
        w.fail("the %s box is the tap-scan-card box" % what)

    def told(when):
        if count(root, "12 03") != cards:
            w.fail("a card scanned %s the %s box went to the board" % (when, what))
        text = box_text(w.shot("current"))
        if answer == TAP_SCAN:
            return text == TAP[0]
        if answer == OTHER:
            return text not in (refusal,) + tuple(TAP)
        return box_shown(w.shot("current")) and (text == refusal or when == "while up")

    for when, boxes in (("while up", 2), ("after", 1)):
        q.scan(root, "card", "KBA", str(next(SERIALS)))
        if answer == OWN and when == "while up":
            # The box up takes the card's answer in, so nothing new shows; a
            # text of no kind scanned after the card shows its box once the
            # card's answer was dealt with (the scans are taken in turn).
            q.scan(root, "hello")
            w.wait_for(lambda: told(when) and box_text(w.shot("current")) == UNKNOWN[0], 20,
                       "the text scanned after the card under the %s box" % what)
        else:
            w.wait_for(lambda: told(when), 20, "the card scanned %s the %s box told %s" % (when, what, answer))
        w.shot("%s_card_%s" % (name, when.replace(" ", "_")))
        answer_boxes("the card scanned %s the %s box" % (when, what), boxes)
    if count(root, "12 03") != cards or on_patient_screen() or records(root) != stored_before:
        w.fail("a run went on after the %s box" % what)
    return refusal


def icon(path):
    """The kind of the box's icon by its colour: "error" (red), "warning"
    (amber) or None."""
    r, g, b = w.pixel(path, 400, 165)
    if r > 180 and g < 100 and b < 100:
        return "error"
    if r > 200 and 130 < g < 200 and b < 80:
        return "warning"
    return None


def instrument(root, run):
    note_unknown_box(root)
    board(root, "power-fault", "0x01")
    answer_box("power fault box")
    if ("7005", "1") not in [(str(c), str(lv)) for c, lv in q.rows(root, "select Code, Level from ErrorDB")]:
        w.fail("power fault not in the error log")
    board(root, "power-fault", "0")
    board(root, "battery-low")
    answer_box("low battery box")
    if w.pixel(w.shot("current"), 553, 455) == (255, 210, 60):
        w.fail("the battery icon still shows the mains")
    board(root, "mains")
    # The status bar shows the adapter's lightning once the program has
    # polled the mains back; a run may start only then.
    w.wait_for(lambda: w.pixel(w.shot("current"), 553, 455) == (255, 210, 60), 20, "the mains back")
    # Not ready: the board answers the state query with its pressure fault,
    # shown with the error icon as on every run's screen.
    board(root, "state", "3")
    w.tap(400, 110, 0.5)
    w.tap(400, 260, 0.5)
    if icon(answer_box("board state box")) != "error":
        w.fail("the pressure fault's box has no error icon")
    # A human card is refused; nobody puts it in.
    board(root, "card-human")
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: count(root, "12 6A 00") >= 2, 20, "the second state query")
    q.scan(root, "card", "KBA")
    answer_box("human card box")
    if sample_data(root, "CartridgeInformation|HumanOrAnimal") != "1" or "12 04" in w.board_log(root):
        w.fail("the human card went on")
    # The pack: two days left, then expired.
    board(root, "pack-low", "2")
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: count(root, "12 6A 00") >= 3, 20, "the third state query")
    if sample_data(root, "CalibrationInformation|RemainDay") != "2":
        w.fail("pack days %r" % sample_data(root, "CalibrationInformation|RemainDay"))
    time.sleep(0.5)
    w.shot("pack_low")
    board(root, "pack-expired")
    w.tap(400, 260, 0.5)
    expired = box_text(answer_box("pack expired box"))
    if count(root, "12 6A 00") != 3:
        w.fail("a run went on with the expired pack")
    # The scan the Scan Card before armed ended with the box: a card scanned
    # now does not reach the board, and is told the pack has expired, which
    # Scan Card would tell again.
    cards = count(root, "12 03")
    q.scan(root, "card", "KBA")
    if box_text(answer_box("expired pack box for a card")) != expired:
        w.fail("a card scanned with the pack expired is not told so")
    if count(root, "12 03") != cards:
        w.fail("a card went to the board after the expired pack's box")
    # The power key: the program shuts down and the power board cuts the power.
    board(root, "power-key")
    w.wait_for(lambda: run.poll() is not None, 30, "the shutdown")
    with open(os.path.join(root, "tmp", "powersim.log")) as f:
        if "power cut" not in f.read() or run.returncode != 0:
            w.fail("no orderly shutdown (run command ended %s)" % run.returncode)
    return "power fault, low battery, board state, human card, pack low and expired shown; power key shut down"


def simulators(root, run):
    note_unknown_box(root)
    w.tap(400, 110, 0.5)
    note_tap_box(root)
    board(root, "card-expired")
    board(root, "internal-simulator-fail")
    start_sample(root)
    # The first result of the day brings the internal simulator check; its
    # box may come up before the record is stored, which then waits for its OK.
    w.wait_for(lambda: box_shown(w.shot("current")), 60, "the internal simulator box")
    answer_box("internal simulator box")
    w.wait_for(lambda: len(stored(root)) == 1, 30, "the stored result")
    if sample_data(root, "CartridgeInformation|RemainDay") != "0":
        w.fail("card days %r" % sample_data(root, "CartridgeInformation|RemainDay"))
    checks = q.rows(root, "select Type, Pf from SimulatorDB")
    if ("Inter", "Fail") not in checks:
        w.fail("simulator records %r" % (checks,))
    w.tap(700, 397, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu after the result")
    time.sleep(1.0)  # the card comes out
    # After the failed check, sample runs are refused; a card scanned while
    # the box is up or after it goes nowhere.
    w.tap(400, 110, 0.5)
    w.tap(400, 260, 0.5)
    refused_under_box(root, "simulator lock-out", OWN)
    if count(root, "12 01 01") != 1:
        w.fail("a sample run began after the failed check")
    if count(root, "12 03") != 1:
        w.fail("a card went to the board after the lock-out")
    # The external simulator check fails.
    board(root, "simulator-fail")
    w.tap(400, 360, 1.0)
    w.tap(660, 282, 0.5)
    answer_box("external simulator box")
    checks = q.rows(root, "select Type, Pf from SimulatorDB")
    if ("Exter", "Fail") not in checks:
        w.fail("simulator records %r" % (checks,))
    return "expired card run, internal check failed, sample refused, external check failed: %r" % (checks,)


def errors(root, code):
    """How many rows of the error log carry this code."""
    return sum(str(c) == str(code) for (c,) in q.rows(root, "select Code from ErrorDB"))


def on_patient_screen():
    path = w.shot("current")
    return all(test(w.pixel(path, x, y)) for x, y, test in w.PATIENT)


def refused_after(root, refusal, what):
    """The box of a refusal, then a card scanned after it: refused again, or
    told to tap Scan Card, and the board never gets a card's code; the
    message signature of the card's box."""
    cards = count(root, "12 03")
    answer_box(what + " box")
    q.scan(root, "card", "KBA")
    if refusal.startswith("tap "):
        path = answer_tap_box(refusal)
    else:
        path = answer_box(refusal)
    if count(root, "12 03") != cards or on_patient_screen():
        w.fail("a card went to the board after the refusal: " + what)
    return box_text(path)


def told_again(root, refusal, what):
    """A card scanned while a refusal stands, no scan asked for: the refusal
    again (message signature `refusal`), and nothing goes to the board."""
    cards = count(root, "12 03")
    q.scan(root, "card", "KBA")
    if box_text(answer_box(what)) != refusal:
        w.fail(what + ": the card is not told the refusal that stands")
    if count(root, "12 03") != cards or on_patient_screen():
        w.fail("a card went to the board: " + what)


def open_door(root, nth):
    """The pack door opened: the error log's row, then its box."""
    board(root, "door-open")
    w.wait_for(lambda: errors(root, 5008) >= nth, 20, "door-open error %d" % nth)
    answer_box("door open error box %d" % nth)


def arm(root, queries):
    """Scan Card with nothing in the way: the board is asked for its state
    (the scan is armed then)."""
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: count(root, "12 6A 00") >= queries, 20, "state query %d" % queries)


def refused(root, run):
    # No Scan Card tapped: a card scanned on the main menu.
    note_unknown_box(root)
    w.tap(400, 110, 0.5)
    note_tap_box(root)
    # A low battery: its box, then the card refused again while it lasts,
    # armed or not.
    arm(root, 1)
    board(root, "battery-low")
    low = refused_after(root, "low battery box at the card", "low battery")
    told_again(root, low, "low battery box for a card before scan card")
    w.tap(400, 260, 0.5)
    if refused_under_box(root, "low battery at scan card", OWN) != low:
        w.fail("Scan Card's low battery box says something else than the card's")
    board(root, "mains")
    w.wait_for(lambda: w.pixel(w.shot("current"), 553, 455) == (255, 210, 60), 20, "the mains back")
    # The battery low again while a scan is armed: Scan Card refuses.
    arm(root, 2)
    board(root, "battery-low")
    answer_box("second low battery box")
    w.tap(400, 260, 0.5)
    refused_under_box(root, "low battery over an armed scan", OWN)
    board(root, "mains")
    w.wait_for(lambda: w.pixel(w.shot("current"), 553, 455) == (255, 210, 60), 20, "the mains back again")
    # The board not ready at the second Scan Card.
    arm(root, 3)
    board(root, "state", "3")
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: count(root, "12 6A 00") >= 4, 20, "the refused state query")
    refused_under_box(root, "board state")
    # The pack door opened while the scan waits: Scan Card refuses.
    arm(root, 5)
    open_door(root, 1)
    w.tap(400, 260, 0.5)
    refused_under_box(root, "door open", OWN)
    board(root, "door-close")
    # A card pushed in while the scan waits: the board drops the run, and
    # Scan Card refuses while the card is in.
    arm(root, 6)
    board(root, "card-in")
    refused_under_box(root, "card pushed in", OTHER)
    w.tap(400, 260, 0.5)
    refused_under_box(root, "card still in", OWN)
    board(root, "card-out")
    w.wait_for(lambda: w.card_in(root) == "0", 20, "the card out")
    # A human card: the error handler's box, and the next card waits.
    arm(root, 7)
    board(root, "card-human")
    q.scan(root, "card", "KBA")
    w.wait_for(lambda: count(root, "12 03") >= 1, 20, "the human card's code sent to the board")
    refused_under_box(root, "human card")
    # A barcode of another kind where a card is asked for.
    arm(root, 8)
    q.scan(root, "pack")
    refused_under_box(root, "pack for a card")
    # The pack taken out while the scan waits (door opened and closed again):
    # the card is refused with the pack (it stays out: the road ends here).
    arm(root, 9)
    open_door(root, 2)
    board(root, "pack-out")
    w.wait_for(lambda: errors(root, 5007) >= 1, 20, "the pack-out error")
    answer_box("pack out error box")
    board(root, "door-close")
    w.wait_for(lambda: sample_data(root, "CaliDoorOpenAbnormal") == "0", 20, "the door closed")
    cards = count(root, "12 03")
    q.scan(root, "card", "KBA")
    out = box_text(answer_box("pack out box at the card"))
    told_again(root, out, "pack out box for a card before scan card")
    if count(root, "12 03") != cards or stored(root):
        w.fail("a card went to the board with the pack out")
    w.tap(400, 260, 0.5)
    refused_under_box(root, "pack out at scan card", OWN)
    return ("main menu, low battery, board state, door open, card in, human card, another kind, pack out: each "
            "refused, a card scanned under its box and after it told to tap Scan Card, or the refusal while "
            "it stands")


# The QC menu's buttons, and those of the QC scan-card screens.
QC_MENU = (400, 360)
LIQUID_BG, CALVER_BG, PROFICIENCY = (400, 168), (140, 168), (660, 168)
QC_SCAN, QC_RETURN = (400, 265), (400, 365)
PROFICIENCY_SCAN, PROFICIENCY_CANCEL = (280, 365), (520, 365)


def qc_run(root, entry, measure, armed=False):
    """From the main menu into a QC run of this entry button: its scan-card
    screen once the board was told the run (12 01 and the measure type);
    armed, also once the board, asked for its state after its pack report,
    answered (the card scan is armed then when it is ready)."""
    announced, queries = count(root, "12 01 " + measure), count(root, "12 6A 00")
    w.tap(*QC_MENU, 1.0)
    w.tap(*entry, 0.5)
    w.wait_for(lambda: count(root, "12 01 " + measure) > announced, 20, "the QC run announced to the board")
    if armed:
        w.wait_for(lambda: count(root, "12 6A 00") > queries, 20, "the QC run's state query")
        time.sleep(1.0)


def qc_scan_card(root, button):
    """Taps the run's Scan Card until it answers, by asking the board for its
    state or with a box (the button does nothing before the board has
    reported the pack)."""
    queries = count(root, "12 6A 00")
    for _ in range(10):
        w.tap(*button, 0.5)
        end = time.time() + 3
        while time.time() < end:
            if count(root, "12 6A 00") > queries or box_shown(w.shot("current")):
                return
            time.sleep(0.2)
    w.fail("Scan Card of the QC run never answered")


def qc_home(root, button):
    """Leaves the QC run's scan-card screen for the main menu."""
    w.tap(*button, 1.0)
    if button == PROFICIENCY_CANCEL:
        w.on_screen([(600, 135, w.grey(240)), (60, 95, lambda p: p != (240, 240, 240))], "the QC menu")
        w.tap(700, 395, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu")


def refused_qc(root, run):
    # The staged pack is used up: a card scanned before Scan Card is told so,
    # as Scan Card tells; the sample's and the QC run's refusals.
    note_unknown_box(root)
    w.tap(400, 110, 0.5)
    q.scan(root, "card", "KBA")
    used = box_text(answer_box("pack used up box for a card before scan card"))
    if used == UNKNOWN[0]:
        w.fail("a card with the pack used up is called an unknown barcode")
    w.tap(400, 260, 0.5)
    if refused_under_box(root, "pack used up at scan card", OWN) != used:
        w.fail("Scan Card's pack box says something else than the card's")
    qc_run(root, LIQUID_BG, "02")
    refused_under_box(root, "pack used up at the QC run", OWN)
    # Its Return ends the run on the board link too: the pack refresh it asks
    # for reaches the board, and so does the query of the pack change made
    # straight after it.
    queries = pw.pack_queries(root)
    qc_home(root, QC_RETURN)
    w.wait_for(lambda: pw.pack_queries(root) > queries, 20, "the pack refreshed after Return")
    # A new pack: the runs go again, and a card scanned before Scan Card is
    # told to tap it.
    pw.change_pack(root, 2)
    w.tap(*BOX_OK, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu after the change")
    note_tap_box(root)
    if TAP[0] == used:
        w.fail("the pack used up is still told after the change")
    # The board not ready when a liquid QC is entered (a pressure fault
    # pending): the entry asks the board's state once it reported the pack,
    # shows the fault's box and arms no scan, so a card scanned under the box
    # and after it reaches nothing and is told to tap Scan Card.
    board(root, "state", "3")
    qc_run(root, LIQUID_BG, "02", armed=True)
    w.wait_for(lambda: box_shown(w.shot("current")), 30, "the liquid QC's board state box")
    if icon(w.shot("qc_entry_board_state_box")) != "error":
        w.fail("the pressure fault's box at the liquid QC's entry has no error icon")
    refused_under_box(root, "board state at the QC run's entry")
    qc_home(root, QC_RETURN)
    # A card already in at the calibration verification's Scan Card.
    board(root, "card-in")
    answer_box("card pushed in box")
    qc_run(root, CALVER_BG, "03")
    qc_scan_card(root, QC_SCAN)
    refused_under_box(root, "card still in at the QC run", OWN)
    qc_home(root, QC_RETURN)
    # The card still in, a liquid QC takes the card scanned at once (its
    # start does not look at the card in); the control-material screen's
    # Scan control refuses the card in, and a material scanned after that
    # box gets the same box, which Scan control would only give again, and
    # goes nowhere. Cancel ends the run.
    qc_run(root, LIQUID_BG, "02", armed=True)
    cards = count(root, "12 03")
    q.scan(root, "card", "KBA", str(next(SERIALS)))
    w.wait_for(lambda: count(root, "12 03") > cards, 20, "the card sent to the board with the card in")
    card_in = box_text(answer_box("card in at the material screen box"))
    if card_in in TAP + UNKNOWN:
        w.fail("the material screen's refusal of the card in is no box of its own")
    q.scan(root, "qc", "liquid-bg")
    if box_text(answer_box("material with the card in box")) != card_in:
        w.fail("a material scanned with the card in is not told Scan control's refusal")
    if count(root, "12 07"):
        w.fail("a material went to the board with the card in")
    w.tap(*QC_RETURN, 1.0)  # Cancel
    w.on_screen([(600, 135, w.grey(240)), (60, 95, lambda p: p != (240, 240, 240))], "the QC menu after Cancel")
    w.tap(700, 395, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu")
    board(root, "card-out")
    w.wait_for(lambda: w.card_in(root) == "0", 20, "the card out")
    # The battery going low while a liquid QC waits for its material: the run
    # is refused as its entry check would refuse it, the board told to cancel
    # (its end brings the QC menu), and a material scanned then reaches
    # nothing.
    qc_run(root, LIQUID_BG, "02", armed=True)
    cards = count(root, "12 03")
    q.scan(root, "card", "KBA", str(next(SERIALS)))
    w.wait_for(lambda: count(root, "12 03") > cards, 20, "the card sent to the board")
    time.sleep(2.0)  # the material screen, a second after the board took the card
    w.shot("material_screen_before_the_low_battery")
    materials, cancels = count(root, "12 07"), count(root, "12 05 03")
    board(root, "battery-low")
    w.wait_for(lambda: count(root, "12 05 03") > cancels, 20, "the run cancelled on the low battery")
    answer_box("low battery at the material screen box")
    w.on_screen([(600, 135, w.grey(240)), (60, 95, lambda p: p != (240, 240, 240))], "the QC menu after the low battery")
    q.scan(root, "qc", "liquid-bg")
    answer_box("material after the low battery box")
    if count(root, "12 07") != materials:
        w.fail("a material went to the board after the low battery")
    board(root, "mains")
    w.wait_for(lambda: w.pixel(w.shot("current"), 553, 455) == (255, 210, 60), 20, "the mains back")
    w.tap(700, 395, 1.0)
    w.on_screen(w.MAIN_MENU, "the main menu")
    # The board not ready when the proficiency test is entered.
    board(root, "state", "3")
    qc_run(root, PROFICIENCY, "04", armed=True)
    # The pressure fault, with the error icon the main menu shows it with.
    w.wait_for(lambda: box_shown(w.shot("current")), 30, "the proficiency test's board state box")
    if icon(w.shot("proficiency_board_state_box")) != "error":
        w.fail("the pressure fault's box on the proficiency screen has no error icon")
    refused_under_box(root, "board state at the proficiency test")
    qc_home(root, PROFICIENCY_CANCEL)
    # The pack expired between two Scan Cards, as the README's road has it.
    w.tap(400, 110, 0.5)
    queries = count(root, "12 6A 00")
    w.tap(400, 260, 0.5)
    w.wait_for(lambda: count(root, "12 6A 00") > queries, 20, "the scan armed")
    board(root, "pack-expired")
    w.tap(400, 260, 0.5)
    refused_under_box(root, "pack expired at scan card", OWN)
    qc_run(root, LIQUID_BG, "02")
    refused_under_box(root, "pack expired at the QC run", OWN)
    qc_home(root, QC_RETURN)
    return ("pack used up, board state, card in, pack expired on the sample, liquid QC, calibration verification "
            "and proficiency roads: each refused, a card scanned under its box and after it told to tap Scan Card, "
            "or the refusal while it stands; a material with the card in told Scan control's refusal")


def analog_versions(root, software):
    """From the main menu to the service screen's analog board page, which
    asks the board for its versions, until the board's software is stored;
    then back to the main menu."""
    q.service_screen()
    w.tap(224, 90, 0.8)  # Analog board information
    w.wait_for(lambda: sample_data(root, "BoardVersion|AnalogBoard|SoftWare") == "V" + software, 20,
               "the board's software %s stored" % software)
    time.sleep(0.5)
    w.shot("analog_board_" + software.replace(".", "_"))
    w.tap(700, 395, 0.8)  # Return
    w.tap(700, 395, 0.8)  # Home
    w.on_screen(w.MAIN_MENU, "the main menu")


def refused_version(root, run):
    note_unknown_box(root)
    w.tap(400, 110, 0.5)
    note_tap_box(root)
    # The board's software older than the program needs: Scan Card refuses
    # the run with its box, and a card read under it and after it is told to
    # tap Scan Card.
    board(root, "firmware", "1.50")
    analog_versions(root, "1.50")
    w.tap(400, 110, 0.5)
    w.tap(400, 260, 0.5)
    # The refusal stands: a card read under its box and after it is told it,
    # as Scan Card would tell it again.
    refused_under_box(root, "board software too old", OWN)
    if count(root, "12 01 01") != 0:
        w.fail("a sample run began with the board's software too old")
    # Brought up to date, the board takes the next card.
    board(root, "firmware", "1.67")
    analog_versions(root, "1.67")
    start_sample_with(root, ["card", "KBA", str(next(SERIALS))], confirm=False)
    w.shot("next_card")
    return "board software 1.50 refused at Scan Card, a card read under its box and after it told that refusal; " \
           "at 1.67 the next card taken"


def refused_used(root, run):
    note_unknown_box(root)
    w.tap(400, 110, 0.5)
    note_tap_box(root)
    # A card is used once it has calibrated: a sample run with card 7.
    start_sample_with(root, ["card", "KBA", "7"])
    w.wait_for(lambda: len(stored(root)) == 1, 90, "the stored result")
    time.sleep(1.5)
    w.tap(700, 397, 1.0)  # Home
    w.on_screen(w.MAIN_MENU, "the main menu after the result")
    w.wait_for(lambda: w.card_in(root) == "0", 20, "the card out")
    runs = (("proficiency test", PROFICIENCY, "04", PROFICIENCY_SCAN, PROFICIENCY_CANCEL),
            ("calibration verification", CALVER_BG, "03", QC_SCAN, QC_RETURN),
            ("liquid QC", LIQUID_BG, "02", QC_SCAN, None))
    for name, entry, measure, scan_button, leave in runs:
        qc_run(root, entry, measure, armed=True)
        # Card 7 again: refused as used; a card read under its box and after
        # it is told to tap Scan Card.
        cards = count(root, "12 03")
        q.scan(root, "card", "KBA", "7")
        refused_under_box(root, "used card at the " + name)
        # The run still waits for a card: its Scan Card asks the board's
        # state, and the next card goes to the board.
        queries = count(root, "12 6A 00")
        qc_scan_card(root, scan_button)
        if count(root, "12 6A 00") <= queries:
            w.fail("Scan Card of the %s answered with a box after the used card: %s" % (name, w.shot("extra_box")))
        if leave is None:
            q.scan(root, "card", "KBA", str(next(SERIALS)))
            w.wait_for(lambda: count(root, "12 03") > cards, 20, "the next card's code sent to the board")
            time.sleep(1.0)
            w.shot("next_card_" + name.replace(" ", "_"))
        else:
            qc_home(root, leave)
    return "card 7 used by a sample, then refused at a proficiency test, a calibration verification and a liquid QC, " \
           "a card read under each box and after it told to tap Scan Card; Scan Card asked for another each time"


# The demonstration's main screen (its Database button, where the insert
# screen has none) and its Scan Card button; the insert screen's Cancel.
DEMO_MAIN = [(150, 300, w.grey(240))]
DEMO_INSERT = [(150, 300, w.grey(205)), (400, 350, w.grey(240))]
DEMO_SCAN = (400, 112)


def demo_refused_under_box(root, what, answer=TAP_SCAN):
    """A refusal's box over the demonstration's main screen: a card read while
    it is up and after it gets `answer`, and the demonstration stays on its
    main screen (it never shows its insert screen)."""
    refused_under_box(root, what, answer)
    w.on_screen(DEMO_MAIN, "the demonstration's main screen after the %s box" % what, 5)


def refused_demo(root, run):
    w.shot("demo_main")
    # No Scan Card tapped: a card read on the main screen.
    note_unknown_box(root)
    note_tap_box(root)
    # Scan Card, then a card pushed in by hand before any was read: the
    # board's box for the card; the scan Scan Card asked for has ended.
    # The card in stands: a card read then is told that, as Scan Card would.
    w.tap(*DEMO_SCAN, 1.0)
    board(root, "card-in")
    demo_refused_under_box(root, "card pushed in", OTHER)
    # Scan Card again with the card in: refused, and the refusal again.
    w.tap(*DEMO_SCAN, 0.5)
    demo_refused_under_box(root, "card in at scan card", OWN)
    board(root, "card-out")
    w.wait_for(lambda: w.card_in(root) == "0", 20, "the card out")
    # A Scan Card that passes takes the next card to the insert screen, and
    # the card put in starts the demonstration.
    w.tap(*DEMO_SCAN, 1.0)
    q.scan(root, "card", "KBA")
    w.on_screen(DEMO_INSERT, "the demonstration's insert screen")
    w.shot("demo_insert")
    board(root, "card-in")
    w.wait_for(lambda: not all(t(w.pixel(w.shot("current"), x, y)) for x, y, t in DEMO_INSERT), 20,
               "the demonstration run after the card went in")
    time.sleep(1.0)
    w.shot("demo_run")
    return "demonstration: a card pushed in and Scan Card with it in refused, a card read under each box and after " \
           "it told the card is in; the next card taken to the insert screen and its run"


# The QC screen: its External simulator button (under a box's OK), the main
# menu's frame between its rows.
QC_SCREEN = [(660, 250, w.grey(240)), (400, 92, w.grey(205))]


def box_on_screen():
    """The signature of the box's message on screen now, None without a box."""
    path = w.shot("current")
    return box_text(path) if box_shown(path) else None


def box_becomes(before, what):
    """Waits for a box whose message differs from `before` (another box on
    top, or the one below once the top one is answered; None: no box)."""
    seen = []
    def changed():
        seen[:] = [box_on_screen()]
        return seen[0] is not None and seen[0] != before
    w.wait_for(changed, 30, what)
    w.shot(what.replace(" ", "_"))
    return seen[0]


def no_box_for(seconds, what):
    """No box comes up for a while (the board is polled every second)."""
    end = time.time() + seconds
    while time.time() < end:
        if box_on_screen() is not None:
            w.fail("a box came back: " + what + ": " + w.shot("box_back"))
        time.sleep(0.3)


def one_box(root, run):
    w.tap(400, 360, 1.0)
    w.on_screen(QC_SCREEN, "the QC screen")
    w.shot("qc_screen")
    runs = count(root, "12 01")
    board(root, "battery-low")
    battery = box_becomes(None, "low battery box")
    # While it waits: the same barcode of no kind four times (one box), and a
    # power fault (its own box), the board reporting both every second.
    for _ in range(3):
        q.scan(root, "hello")
    unknown = box_becomes(battery, "unknown barcode box over it")
    q.scan(root, "hello")
    board(root, "power-fault", "0x01")
    fault = box_becomes(unknown, "power fault box over them")
    w.wait_for(lambda: errors(root, 7005) >= 1, 20, "the power fault in the error log")
    # One OK each, the last one on top first; then no box, nothing below.
    for below in (unknown, battery):
        w.tap(*BOX_OK, 0.2)
        w.wait_for(lambda: box_on_screen() == below, 20, "the box below after OK")
    w.tap(*BOX_OK, 0.2)
    w.wait_for(lambda: box_on_screen() is None, 20, "no box after the third OK")
    no_box_for(4.0, "the battery still low and the fault still there")
    w.on_screen(QC_SCREEN, "the QC screen after the boxes")
    w.shot("after_the_boxes")
    if count(root, "12 01") != runs:
        w.fail("a run was started under the boxes")
    if errors(root, 7005) != 1:
        w.fail("the power fault was reported %d times" % errors(root, 7005))
    # Raised anew, each comes back: the fault once cleared, the battery once
    # the mains was back.
    board(root, "power-fault", "0")
    board(root, "mains")
    w.wait_for(lambda: w.pixel(w.shot("current"), 553, 455) == (255, 210, 60), 20, "the mains back")
    board(root, "power-fault", "0x01")
    if box_becomes(None, "power fault box again") != fault:
        w.fail("another box for the power fault raised anew")
    w.tap(*BOX_OK, 0.2)
    w.wait_for(lambda: box_on_screen() is None, 20, "the power fault box again to close")
    board(root, "battery-low")
    if box_becomes(None, "low battery box again") != battery:
        w.fail("another box for the battery low anew")
    w.tap(*BOX_OK, 0.2)
    w.wait_for(lambda: box_on_screen() is None, 20, "the low battery box again to close")
    w.on_screen(QC_SCREEN, "the QC screen at the end")
    if count(root, "12 01") != runs:
        w.fail("a run was started under the boxes")
    return "low battery, unknown barcode (scanned four times) and power fault: three boxes, three OKs, none back"


def printer(root):
    prints = os.path.join(os.path.dirname(root), "prints")
    start_sample(root)
    w.wait_for(lambda: len(stored(root)) == 1, 90, "the stored result")
    time.sleep(1.5)
    w.shot("result")
    if box_shown(w.shot("current")):
        w.fail("a box on the result screen before Print")
    w.tap(100, 397, 0.2)  # the result's Print
    w.wait_for(lambda: box_shown(w.shot("current")), 30, "the box of the result's print")
    on_result = box_text(w.shot("result_print_box"))
    w.tap(*BOX_OK)
    w.wait_for(lambda: not box_shown(w.shot("current")), 20, "the result's box to close")
    w.open_patient_records(0.8)
    time.sleep(1.0)
    w.tap(400, 140, 0.5)  # the stored record's row
    w.shot("records")
    w.tap(154, 395, 0.2)  # the list's Print
    w.wait_for(lambda: box_shown(w.shot("current")), 30, "the box of the record list's print")
    on_list = box_text(w.shot("records_print_box"))
    if on_list != on_result:
        w.fail("the record list's print box says another thing than the result's")
    w.tap(*BOX_OK)
    w.wait_for(lambda: not box_shown(w.shot("current")), 20, "the record list's box to close")
    w.shot("records_after")
    if os.path.isdir(prints) and os.listdir(prints):
        w.fail("printed: %r" % os.listdir(prints))
    return "the printer gone after start-up: Print on the result and on the record list each told, nothing printed"


def main():
    road = {"calibration": calibration, "error": error, "qc": qc, "instrument": instrument, "simulators": simulators,
            "refused": refused, "refused-qc": refused_qc, "one-box": one_box, "refused-demo": refused_demo,
            "refused-version": refused_version, "refused-used": refused_used, "printer": printer}.get(ROAD)
    if road is None:
        w.fail("no road " + ROAD)
    # The QC refusals begin with the staged pack used up.
    options = ["--pack-uses", "0"] if road is refused_qc else []
    # The printer road's printer answers the start-up's status request only.
    if road is printer:
        options = ["--printer", "answer-once"]
    with w.program("roads_walk_" + ROAD + "_", options) as (run, root, _, log):
        if road is refused_demo:
            w.log_in(run, log, "demo", "demonstration log-in:", DEMO_MAIN)
        else:
            w.log_in(run, log)
        done = road(root, run) if road in (instrument, simulators, refused, refused_qc, one_box, refused_demo,
                                             refused_version, refused_used) \
            else road(root)
        print("walk done: " + done, flush=True)


if __name__ == "__main__":
    main()
