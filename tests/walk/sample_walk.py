#!/usr/bin/env python3
"""The README's "Try a sample on a PC" through the real program.

sample_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with a
root and print folder of its own, logs in with the printed service password,
picks a sample type, presses Scan Card, scans a card with scripts/scan.sh,
confirms the patient screen and waits for the result screen; checks the
stored record; once the card is out, the run has ended: the status bar's
button opens the shut-down and log-out pop-up; taps Print and waits for the
print-out PNG; last the power key shuts the program down from the result
screen. Saves a screenshot of every stage screen, the result screen, the
pop-up and the print-out (QUVO_SCREENSHOT_DIR). Needs DISPLAY (gui-run.sh
gives a private one).
"""
import contextlib
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

SOURCE, BUILD = sys.argv[1], sys.argv[2]
SHOTS = os.environ.get("QUVO_SCREENSHOT_DIR", os.path.join(BUILD, "screenshots"))
# The run command's speed factor: the board's minutes in a few seconds.
SPEED = "20"


def fail(why):
    print("FAIL: " + why, flush=True)
    raise SystemExit(1)


def screenshots(prefix):
    """A screenshot taker whose files start with prefix, so that walks running
    at once keep their pictures apart."""
    def take(name):
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, prefix + name + ".png")
        xwd = path + ".xwd"
        # xwd walks the windows on the screen; one the program closes meanwhile
        # (a box answered, a screen replaced) fails that capture with BadWindow,
        # and the screen is taken again as it now stands.
        for _ in range(5):
            if subprocess.run(["xwd", "-root", "-silent", "-out", xwd]).returncode == 0:
                break
        else:
            fail("no screenshot could be taken")
        subprocess.run(["convert", "xwd:" + xwd, "png:" + path], check=True)
        os.unlink(xwd)
        return path
    return take


shot = screenshots("sample_walk_")


def use_shots(prefix):
    """Every helper's screenshots start with prefix from now on; the taker."""
    global shot
    shot = screenshots(prefix)
    return shot


@contextlib.contextmanager
def program(prefix, options=()):
    """The run command on BUILD's programs with a work folder of its own (root,
    print folder, run log) and its further options, the helpers' screenshots
    starting with prefix; yields (run, root, work, log). A walk that fails
    leaves a screenshot and the board's last lines; at the end the program is
    stopped, the folder removed and the walk's "current" screenshot dropped."""
    use_shots(prefix)
    work = tempfile.mkdtemp(prefix="quvo-" + prefix.split("_")[0] + "walk-")
    root = os.path.join(work, "root")
    log = open(os.path.join(work, "run.log"), "w+")
    run = subprocess.Popen(["bash", os.path.join(SOURCE, "scripts", "run.sh"), "--built", BUILD, "--root", root,
                            "--prints", os.path.join(work, "prints"), "--speed", SPEED] + list(options), stdout=log,
                           stderr=subprocess.STDOUT)
    try:
        yield run, root, work, log
    except SystemExit:
        shot("failed")
        print("board log, last lines:\n" + "\n".join(board_log(root).splitlines()[-40:]), flush=True)
        print("run log, last lines:\n" + "\n".join(read_log(log).splitlines()[-40:]), flush=True)
        print(program_state(run), flush=True)
        raise
    finally:
        stop(run)
        log.close()
        shutil.rmtree(work, ignore_errors=True)
        current = os.path.join(SHOTS, prefix + "current.png")
        if os.path.exists(current):
            os.unlink(current)


def read_log(log):
    """The run command's log so far, read through a file of its own: the log's
    file shares its offset with the programs writing it, and a seek on it sent
    their next lines over the start of the log."""
    with open(log.name, errors="replace") as f:
        return f.read()


def log_in(run, log, who="service", printed="service log-in:", menu=None):
    """Logs in with the password the run command printed for who (on the
    line that begins so) and waits for its main menu (the sample main menu
    unless told another)."""
    def password():
        # Only a whole line: the run command may be writing it.
        for line in read_log(log).split("\n")[:-1]:
            if printed in line:
                return line.rsplit("password ", 1)[1].strip()
        return None

    wait_for(lambda: password() is not None or run.poll() is not None, 60, "the provisioned log-ins")
    if run.poll() is not None:
        fail("the run command ended: " + open(log.name).read())
    secret = password()
    on_screen(LOGIN, "the log-in screen", 60)
    type_on_keyboard(450, 155, who)
    type_on_keyboard(450, 225, secret)
    tap(450, 310, 0.2)
    on_screen(menu or MAIN_MENU, "the main menu")


def script(root, name, *words, **env):
    """Runs scripts/NAME.sh WORDS on the walk's root; its output (a failure ends
    the walk)."""
    env = dict(os.environ, QUVO_ROOT=root, QUVO_BUILD=BUILD, **env)
    r = subprocess.run(["bash", os.path.join(SOURCE, "scripts", name + ".sh")] + list(words), env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        fail("%s.sh %s: %s%s" % (name, " ".join(words), r.stdout, r.stderr))
    return r.stdout


def count(root, prefix):
    """How many commands the board got whose logged bytes start so."""
    return sum(line.startswith(prefix) for line in board_log(root).splitlines())


def pixel(path, x, y):
    at = "p{" + str(x) + "," + str(y) + "}"
    fmt = " ".join("%[fx:int(255*" + at + "." + ch + "+0.5)]" for ch in "rgb")
    out = subprocess.run(["convert", path, "-format", fmt, "info:"], capture_output=True, text=True,
                         check=True).stdout.split()
    return tuple(int(v) for v in out)


def on_screen(points, what, seconds=30):
    """Waits until every (x, y, test) holds on a screenshot of the display."""
    wait_for(lambda: matches(points, shot("current")), seconds, what)


def grey(level):
    return lambda p: p == (level, level, level)


def blue(p):
    return p[2] > 200 and p[0] < 150


def teal(p):
    return p[0] < 100 and p[1] > 130 and p[1] > p[2]


def matches(points, path):
    """Whether every (x, y, test) holds on the screenshot at path."""
    return all(test(pixel(path, x, y)) for x, y, test in points)


# The log-in screen: its Log In button blue at its left end, its Scan ID button
# teal. Not the Log In button's middle: the log-out question's OK stands there,
# and the question stays drawn until the program is done logging out and
# redraws what lies under it (a second and more on a loaded machine), so a tap
# meant for the log-in screen went to the question on its way out.
LOGIN = [(330, 310, lambda p: p[2] > 150 and p[0] < 120), (680, 155, teal)]
KEYBOARD = [(620, 330, blue)]  # its OK key
MAIN_MENU = [(60, 95, grey(240)), (775, 420, grey(205))]  # the Arterial button, no Confirm
PATIENT = [(775, 420, grey(240))]  # the Confirm button


# A message box over the screen: its blue OK button at the box's lower right.
BOX_OK = (600, 307)


def box_shown(path):
    return blue(pixel(path, *BOX_OK))


def result_screen(path):
    """The result screen's Print and Home buttons are on it (light faces at
    the bottom corners), not the live screen's single Cancel."""
    return pixel(path, 30, 397) == (240, 240, 240) and pixel(path, 640, 397) == (240, 240, 240)


def answer_box(what):
    """Waits for a box, keeps its picture and answers it; the picture."""
    wait_for(lambda: box_shown(shot("current")), 30, what)
    path = shot(what.replace(" ", "_"))
    tap(*BOX_OK)
    wait_for(lambda: not box_shown(shot("current")), 20, what + " to close")
    return path


def box_text(path):
    """A signature of a box's message lines."""
    return subprocess.run(["convert", path, "-crop", "580x50+110+225", "-format", "%#", "info:"],
                          capture_output=True, text=True, check=True).stdout.strip()


def type_on_keyboard(field_x, field_y, text):
    tap(field_x, field_y, 0.2)
    on_screen(KEYBOARD, "the keyboard")
    type_text(text)
    tap(684, 362, 0.2)
    on_screen([(620, 330, lambda p: not blue(p))], "the keyboard to close")


def tap(x, y, settle=0.8):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
    time.sleep(settle)


def open_patient_records(settle=0.8):
    """From a screen with the status bar's Home: Home, the main menu,
    Database, Patient records; each tap waits settle seconds."""
    tap(640, 397, settle)  # Home
    on_screen(MAIN_MENU, "the main menu")
    tap(150, 360, settle)  # Database
    tap(140, 103, settle)  # patient records


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)
    time.sleep(0.3)


def wait_for(pred, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        if pred():
            return
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def board_log(root):
    try:
        with open(os.path.join(root, "tmp", "boardsim.log")) as f:
            return f.read()
    except OSError:
        return ""


def card_in(root):
    """The instrument's card-in flag as the program last saved it."""
    try:
        text = open(os.path.join(root, "home", "quvo", "data", "SampleData.xml")).read()
    except OSError:
        return None
    at = text.find("<CardInsert>")
    return text[at + 12:text.find("<", at + 12)] if at >= 0 else None


# The status bar's shut-down and log-out button; the pop-up's red shut-down
# picture, its log-out button and its back button; the log-out question's OK,
# left of its Cancel.
STATUS_BUTTON = (50, 455)
POPUP_SHUTDOWN = (312, 232)
POPUP_LOGOUT = (467, 232)
POPUP_BACK = (632, 302)
QUESTION_OK = (470, 307)


def program_state(run):
    """Where the program stands when a walk fails: whether it still runs and,
    where gdb is there, what each of its threads is doing (a wait that never
    ends shows as a stack, not only as a time-out)."""
    pid = program_pid(run)
    if pid is None:
        return "program: not running"
    if shutil.which("gdb") is None:
        return "program: %d running (no gdb for its stacks)" % pid
    try:
        out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 15"],
                             capture_output=True, text=True, timeout=120).stdout
    except subprocess.TimeoutExpired:
        return "program: %d running (gdb did not answer)" % pid
    stacks = [line for line in out.splitlines() if line.startswith(("Thread ", "#"))]
    return "program: %d running, its threads:\n%s" % (pid, "\n".join(stacks))


def program_pid(run):
    """The program the run command runs now (among its children, beside the
    simulators), or None."""
    try:
        with open("/proc/%d/task/%d/children" % (run.pid, run.pid)) as f:
            children = [int(p) for p in f.read().split()]
    except OSError:
        return None
    for pid in children:
        try:
            with open("/proc/%d/comm" % pid) as f:
                if f.read().strip() == "quvo":
                    return pid
        except OSError:
            pass
    return None


@contextlib.contextmanager
def held(run):
    """The program stopped for the block: the display stays as it stood and
    taps wait in the program's queue, as on a machine too loaded to let the
    program run."""
    pid = program_pid(run)
    if pid is None:
        fail("no program to hold")
    os.kill(pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(pid, signal.SIGCONT)


def log_out(run):
    """The status bar's pop-up, its log-out button and the question's OK, then
    the log-in screen. The OK is tapped with the program held, so the question
    is still drawn over the screen it leaves, as while a loaded machine writes
    the log-out: the wait for the log-in screen must not take it for that."""
    tap(*STATUS_BUTTON, 0.8)
    shot("popup")
    tap(*POPUP_LOGOUT, 0.8)
    wait_for(lambda: blue(pixel(shot("current"), *QUESTION_OK)), 20, "the log-out question")
    shot("question")
    with held(run):
        tap(*QUESTION_OK, 0.2)
        leaving = shot("question_answered")
        if matches(LOGIN, leaving):
            fail("the question on its way out passes for the log-in screen: " + leaving)
    on_screen(LOGIN, "the log-in screen after the log-out")


def main():
    with program("sample_walk_") as (run, root, work, log):
        walk(run, root, os.path.join(work, "prints"), log)


def stop(run):
    # The program is the run command's child; once it ends the run command
    # stops its simulators itself.
    try:
        with open("/proc/%d/task/%d/children" % (run.pid, run.pid)) as f:
            children = [int(p) for p in f.read().split()]
    except OSError:
        children = []
    for pid in children:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        run.wait(timeout=10)
    except subprocess.TimeoutExpired:
        run.kill()
        run.wait()


def walk(run, root, prints, log):
    # 1. The run command, its service password; 2. log in.
    log_in(run, log)
    shot("main_menu")
    # 3. Sample type, Scan Card; the board is asked for its pack and state.
    tap(400, 110, 0.5)
    tap(400, 260, 0.5)
    wait_for(lambda: "12 6A 00" in board_log(root), 20, "the instrument-state query")
    # 4. The card.
    script(root, "scan", "card", "KBA")
    wait_for(lambda: "12 04 32" in board_log(root), 20, "the sample type sent to the board")
    # 5. The patient screen while the card calibrates.
    on_screen(PATIENT, "the patient screen")
    shot("patient")
    tap(700, 400, 0.5)
    # 6. Calibrating, sampling, measuring.
    time.sleep(0.5)
    shot("calibrating")
    wait_for(lambda: "12 09" in board_log(root), 30, "the correction factors (calibration done)")
    shot("sampling")
    time.sleep(3.0)
    shot("measuring")
    # 7. The result screen and the stored record.
    db = os.path.join(root, "home", "quvo", "data", "information.db")

    def stored():
        try:
            with sqlite3.connect("file:" + db + "?mode=ro", uri=True) as c:
                return c.execute("select SampleType, pHResult, NaResult from PatientMeasureDB").fetchall()
        except sqlite3.Error:
            return []

    wait_for(lambda: len(stored()) == 1, 60, "the stored result")
    time.sleep(1.5)
    result = shot("result")
    rows = stored()
    sample_type, ph, na = rows[0]
    if sample_type != "Venous":
        fail("stored sample type " + repr(sample_type))
    if not (7.2 < float(ph) < 7.5 and 138 < float(na) < 156):
        fail("stored values pH %s Na %s" % (ph, na))
    if not result_screen(result):
        fail("no result screen: " + result)
    # The result is stored and the card comes out by itself: the run has
    # ended, and the status bar's button opens its pop-up (no box saying a
    # measurement runs).
    wait_for(lambda: card_in(root) == "0", 30, "the card out")
    time.sleep(1.0)
    tap(*STATUS_BUTTON, 0.8)
    popup = shot("shutdown_popup")
    red = pixel(popup, *POPUP_SHUTDOWN)
    if not (red[0] > 180 and red[1] < 120 and red[2] < 120):
        fail("no shut-down pop-up on the result screen after the run: " + popup)
    tap(*POPUP_BACK, 0.8)
    # 8. Print: the thermal printer simulator saves the print-out.
    tap(100, 397, 0.2)
    printout = os.path.join(prints, "printout-1.png")
    wait_for(lambda: os.path.exists(printout) and "saved " + printout in open(os.path.join(root, "tmp",
             "thermalsim.log")).read(), 60, "the print-out")
    size = subprocess.run(["identify", "-format", "%w %h", printout], capture_output=True, text=True,
                          check=True).stdout.split()
    if int(size[0]) != 384 or int(size[1]) < 400:
        fail("print-out of %s x %s dots" % tuple(size))
    shutil.copy(printout, os.path.join(SHOTS, "sample_walk_printout.png"))
    # The power key shuts the program down from the result screen: the run
    # is over.
    script(root, "board", "power-key")
    wait_for(lambda: run.poll() is not None, 30, "the shutdown by the power key")
    with open(os.path.join(root, "tmp", "powersim.log")) as f:
        if "power cut" not in f.read() or run.returncode != 0:
            fail("no orderly shutdown (run command ended %s)" % run.returncode)
    print("walk done: stored %s pH %s Na %s, printed %s x %s dots, pop-up and power key after the run" %
          (sample_type, ph, na, size[0], size[1]), flush=True)


if __name__ == "__main__":
    main()
