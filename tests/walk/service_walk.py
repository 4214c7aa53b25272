#!/usr/bin/env python3
"""The service screen's password boxes through the real program.

service_walk.py SOURCE BUILD: starts scripts/run.sh on BUILD's programs with
a root of its own, logs in with the printed service password and opens
Configuration, Service; there Clear Data and Root authorization each open
their password box: framed, its field opens the soft keyboard, a password is
typed and OK tapped, and the box is still framed, with its light face, once
the keyboard has closed (the service screen's buttons do not show through);
Clear Data's OK with the wrong password gives its error box and closes the
box, Root authorization's Cancel closes it. Saves a screenshot of each step
(QUVO_SCREENSHOT_DIR). Needs DISPLAY (gui-run.sh gives a private one).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)
import qc_walk as q  # noqa: E402  (screen changes)

SOURCE, BUILD = sys.argv[1], sys.argv[2]

# The password box: 600 x 250 at 100, 100; its field, OK and Cancel.
FIELD, BOX_OK_BUTTON, BOX_CANCEL = (400, 210), (470, 307), (600, 307)
FRAME = [(100, 220), (699, 220), (400, 100), (400, 349), (699, 349)]
# Its face where no control stands: beside the prompt, below the field, at the
# lower corners (the service screen's buttons lie under some of them).
FACE = [(110, 110), (690, 340), (150, 300), (650, 150), (120, 250), (690, 200)]


def framed(path, what):
    for x, y in FRAME:
        if w.pixel(path, x, y) != (0, 0, 0):
            w.fail("%s: no frame at %d,%d: %s" % (what, x, y, path))
    for x, y in FACE:
        if w.pixel(path, x, y) != (240, 240, 240):
            w.fail("%s: no face at %d,%d: %s" % (what, x, y, path))


def password_box(button, name):
    """Opens the box by its service button, types a password on the soft
    keyboard; the box framed before and after."""
    w.tap(*button, 1.0)
    framed(w.shot(name + "_box"), name + " box")
    w.tap(*FIELD, 0.5)
    w.on_screen(w.KEYBOARD, "the keyboard")
    w.shot(name + "_keyboard")
    w.type_text("abc123")
    w.tap(684, 362, 0.5)
    w.on_screen([(620, 330, lambda p: not w.blue(p))], "the keyboard to close")
    framed(w.shot(name + "_box_after_keyboard"), name + " box after the keyboard")


def main():
    with w.program("service_walk_") as (run, root, _, log):
        w.log_in(run, log)
        menu = w.shot("main_menu")
        w.tap(650, 360, 0.8)  # Configuration
        q.screen_changes(menu, "the configuration menu")
        config = w.shot("config")
        w.tap(675, 275, 0.8)  # Service
        q.screen_changes(config, "the service screen")
        service = w.shot("service")
        # Clear Data: the wrong password gives its box, and the box goes.
        password_box((78, 290), "clear_data")
        w.tap(*BOX_OK_BUTTON, 0.5)
        w.answer_box("wrong password box")
        w.wait_for(lambda: q.text_line(w.shot("current")) == q.text_line(service), 20,
                   "the service screen after the wrong password")
        if not os.path.exists(os.path.join(root, "home", "quvo", "data", "information.db")):
            w.fail("the data went with the wrong password")
        # Root authorization: Cancel closes its box.
        password_box((370, 240), "root_auth")
        w.tap(*BOX_CANCEL, 0.8)
        w.wait_for(lambda: q.text_line(w.shot("current")) == q.text_line(service), 20,
                   "the service screen after Cancel")
        w.shot("service_after")
        if run.poll() is not None:
            w.fail("the program ended: " + open(log.name).read()[-3000:])
        print("walk done: clear data and root authorization boxes framed before and after the keyboard",
              flush=True)


if __name__ == "__main__":
    main()
