#!/usr/bin/env python3
"""Who may do what, through the real program on the run command.

access_walk.py SOURCE BUILD ROAD: starts scripts/run.sh on BUILD's programs
with a root of its own and plays one road:
  secrets       the administrator logs in with the password the run command
                printed and links a data manager (on a loopback address of
                its own), which sends operators and asks for every pack; then
                every file of the staged root that holds a password is its
                owner's only, the provisioned secrets are in no file in the
                clear, and none is a constant of the build (programs,
                libraries, build cache)
  data-manager  the data manager sends three operators, one with a valid
                password, one with a one-letter password, one with none:
                only the first is stored, the two refusals are logged, and
                the one without a password is refused at the log-in screen
                with its field left empty (the box; the log-in screen stays)
  event-log     an operator (level 1) opens Database, Event log, selects the
                row of its own log-in and presses Delete: refused with a box
                of one button, and every row stays
Saves a screenshot of each step (QUVO_SCREENSHOT_DIR). Needs DISPLAY
(gui-run.sh gives a private one).
"""
import os
import random
import re
import socket
import sqlite3
import stat
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_walk as w  # noqa: E402  (the patient walk's helpers)
import qc_walk as q  # noqa: E402  (its record helpers)
import roads_walk as r  # noqa: E402  (its box helpers)

SOURCE, BUILD, ROAD = sys.argv[1], sys.argv[2], sys.argv[3]

# The log-in screen's fields and its Log In button.
ID_FIELD = (450, 155)
PASSWORD_FIELD = (450, 225)
LOGIN_BUTTON = (450, 310)
# A question's OK stands left of its Cancel; a box of one button has none there.
QUESTION_OK = w.QUESTION_OK
# What the run command prints, by the words before each value.
PRINTED = {"admin": "administrator log-in: ID admin, password ", "service": "service log-in:",
           "mfrs": "manufacturer log-in:", "demo": "demonstration log-in:", "first-use": "first-use code:",
           "clear-data": "data-clearing password:"}


def printed(log):
    """The values the run command printed, by name (whole lines only)."""
    values = {}
    for line in w.read_log(log).split("\n")[:-1]:
        for name, lead in PRINTED.items():
            if lead in line:
                values[name] = line.rsplit(" ", 1)[1].strip()
    return values


def wait_for_login_screen(run, log):
    w.wait_for(lambda: len(printed(log)) == len(PRINTED) or run.poll() is not None, 60, "the printed log-ins")
    if run.poll() is not None:
        w.fail("the run command ended: " + w.read_log(log))
    w.on_screen(w.LOGIN, "the log-in screen", 60)


def log_in_as(user, password):
    w.type_on_keyboard(*ID_FIELD, user)
    if password:
        w.type_on_keyboard(*PASSWORD_FIELD, password)
    w.tap(*LOGIN_BUTTON, 0.2)


def account(root, user, password):
    """An operator account, put into the record database beside the program."""
    db = os.path.join(root, "home", "quvo", "data", "information.db")
    with sqlite3.connect(db, timeout=10) as c:
        c.execute("CREATE TABLE IF NOT EXISTS SecurityDB (OperatorID TEXT , Password TEXT )")
        c.execute("INSERT INTO SecurityDB VALUES (?, ?)", (user, password))


class DataManager:
    """A data-manager server on a loopback address of its own (127.x.y.z) at
    the instrument's fixed port 8000, so walks at once never meet: it answers
    the instrument's file transfers ("START", "CONTINUE" per chunk, "SUCCESS")
    and pushes command documents on the kept-open link."""
    CHUNK = 8000

    def __init__(self):
        self.address = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(1, 254), random.randint(1, 254))
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((self.address, 8000))
        self.listener.listen(4)
        self.lock = threading.Lock()
        self.conn = None
        self.replies = []      # the instrument's answers to our documents
        self.files = []        # files the instrument sent whole
        self.incoming = None   # [length, bytes] of a file on its way
        self.since = 0
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.conn = conn
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        while True:
            try:
                data = conn.recv(65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self._take(conn, data)

    def _take(self, conn, data):
        if self.incoming is not None:
            # Heartbeats ("   ") may fall between the chunks: counted in, at
            # worst the last reply comes three bytes early.
            self.incoming[1] += data
            self.since += len(data)
            length, got = self.incoming
            if len(got) >= length:
                self.files.append(got[:length])
                self.incoming = None
                conn.sendall(b"SUCCESS")
            elif self.since >= self.CHUNK:
                self.since = 0
                conn.sendall(b"CONTINUE")
            return
        for word in (b"START", b"SUCCESS", b"FAIL"):
            if word in data:
                self.replies.append(word.decode())
        # The instrument's answer to a document and its own announcement may
        # come in one read.
        m = re.search(rb"UNCOMPRESSED(\d+)", data)
        if m:
            self.incoming = [int(m.group(1)), b""]
            self.since = 0
            conn.sendall(b"START")

    def connected(self):
        with self.lock:
            return self.conn is not None and self.incoming is None

    def push(self, document):
        """Sends one command document as the server does; True once the
        instrument said "SUCCESS"."""
        body = document.encode()
        with self.lock:
            self.replies.clear()
            self.conn.sendall(b"UNCOMPRESSED%d" % len(body))
        w.wait_for(lambda: "START" in self.replies, 10, "the instrument's answer to the announcement")
        with self.lock:
            self.conn.sendall(body)
        w.wait_for(lambda: "SUCCESS" in self.replies or "FAIL" in self.replies, 20, "the instrument's answer")
        return "SUCCESS" in self.replies

    def close(self):
        self.listener.close()
        with self.lock:
            if self.conn is not None:
                self.conn.close()


def command(code, sections=""):
    return "<?xml version=\"1.0\" ?>\n<ROOT><HDR><Command>%s</Command></HDR>%s</ROOT>\n" % (code, sections)


def accounts_section(ids, passwords):
    return ("<ROOT1><HDR><Command>38</Command></HDR><DATA><UserID>%s</UserID><Password>%s</Password></DATA></ROOT1>" %
            (ids, passwords))


# The numeric keypad's keys.
KEYPAD = {"7": (55, 148), "8": (125, 148), "9": (195, 148), "4": (55, 208), "5": (125, 208), "6": (195, 208),
          "1": (55, 268), "2": (125, 268), "3": (195, 268), "0": (55, 328), "CLR": (265, 208), "OK": (265, 298)}


def keypad(field, digits):
    """Taps a number into a numeric field on its keypad."""
    w.tap(*field, 0.8)
    for key in ["CLR"] + list(digits):
        w.tap(*KEYPAD[key], 0.2)
    w.tap(*KEYPAD["OK"], 0.8)


def link_data_manager(server):
    """The administrator's network page: the connection kept open, the data
    manager's address typed; Save. The link comes up by itself."""
    menu = w.shot("main_menu")
    w.tap(650, 360, 0.8)  # Configuration
    q.screen_changes(menu, "the configuration menu")
    w.tap(120, 170, 1.0)  # Network
    w.tap(550, 202, 0.8)  # Connection
    w.tap(550, 279, 0.8)  # Keep connection open
    w.tap(530, 88, 0.8)  # the data manager's tab
    for i, octet in enumerate(server.address.split(".")):
        keypad((300 + 100 * i, 315), octet)
    w.shot("data_manager_address")
    w.tap(530, 395, 1.0)  # Save
    w.wait_for(server.connected, 60, "the kept-open link to the data manager")
    # The link's first exchange (the instrument's connect-time reply) ends first.
    w.wait_for(lambda: server.connected() and len(server.files) >= 1, 30, "the instrument's first reply")


def bounded(value):
    """The value as a whole word: not inside a longer run of letters and digits."""
    return re.compile(rb"(?<![0-9A-Za-z])" + re.escape(value.encode()) + rb"(?![0-9A-Za-z])")


def holds(path, patterns):
    with open(path, "rb") as f:
        data = f.read()
    return any(p.search(data) for p in patterns)


def holders(top, values, plain=()):
    """(path, mode) of every regular file under top that holds one of the
    values as a word, or one of the plain texts anywhere (a database row
    keeps its texts side by side)."""
    found = []
    patterns = [bounded(v) for v in values] + [re.compile(re.escape(t.encode())) for t in plain]
    for folder, _, files in os.walk(top):
        for name in files:
            path = os.path.join(folder, name)
            try:
                st = os.lstat(path)
                if stat.S_ISREG(st.st_mode) and holds(path, patterns):
                    found.append((path, stat.S_IMODE(st.st_mode)))
            except OSError:
                pass  # a save's temporary copy, renamed meanwhile
    return found


def built_holders(values):
    """The files of the build (the tests' own output left out) that hold one of
    the values; grep finds the candidates, the word test decides. Files that
    tests running beside this one remove meanwhile are passed over."""
    if not os.path.isfile(os.path.join(BUILD, "CMakeCache.txt")):
        w.fail("no build tree at " + BUILD)
    command = ["grep", "-rlasF", "--exclude-dir=Testing", "--exclude-dir=screenshots"]
    for v in values:
        command += ["-e", v]
    out = subprocess.run(command + [BUILD], capture_output=True, text=True)
    patterns = [bounded(v) for v in values]
    found = []
    for path in out.stdout.splitlines():
        try:
            if holds(path, patterns):
                found.append(path)
        except OSError:
            pass
    return found


def operators(root):
    return sorted(q.rows(root, "select OperatorID, Password from SecurityDB"))


def secrets(run, root, log):
    wait_for_login_screen(run, log)
    values = printed(log)
    log_in_as("admin", values["admin"])
    w.on_screen(w.MAIN_MENU, "the main menu after the administrator's log-in")
    w.shot("admin_main_menu")
    # The data manager's documents: operators with their passwords, then the
    # query of every pack, whose answer lists every account.
    server = DataManager()
    try:
        link_data_manager(server)
        if not server.push(command("252", accounts_section("opd;ope", "pass5678;pass9012"))):
            w.fail("the accounts document was refused")
        w.wait_for(lambda: len(operators(root)) == 2, 20, "the two operators stored")
        files = len(server.files)
        if not server.push(command("254")):
            w.fail("the query of every pack was refused")
        w.wait_for(lambda: len(server.files) > files, 30, "the instrument's packs")
        if b"pass5678" not in server.files[-1] or values["admin"].encode() not in server.files[-1]:
            w.fail("the packs do not list the accounts")
    finally:
        server.close()
    # Every file that holds a password in the clear is its owner's only: the
    # settings and their factory copy, the packs, the accounts.
    found = holders(root, [values["admin"]], ["pass5678", "pass9012"])
    names = sorted(os.path.relpath(p, root) for p, _ in found)
    for need in ("home/quvo/etc/SysSetup.xml", "home/quvo/data/SysSetup.xml",
                 "home/quvo/data/dms_config/DMSSettingPack.xml", "home/quvo/data/information.db"):
        if not any(n.startswith(need) for n in names):
            w.fail("%s holds no password: %r" % (need, names))
    problems = []
    exposed = ["%s %04o" % (os.path.relpath(p, root), m) for p, m in found if m & 0o077]
    if exposed:
        problems.append("files holding a password readable by others: %r" % (exposed,))
    # The provisioned secrets are kept as hashes only. (The four-letter and
    # six-character ones also occur by chance in files of this size; the
    # longer ones cannot.)
    provisioned = [values[n] for n in ("service", "mfrs", "clear-data")]
    clear = [os.path.relpath(p, root) for p, _ in holders(root, provisioned)]
    if clear:
        problems.append("provisioned values in the clear: %r" % (clear,))
    # Nor are they in the build: neither compiled in nor a build setting.
    built = [os.path.relpath(p, BUILD) for p in built_holders(provisioned)]
    if built:
        problems.append("provisioned values found in the build: %r" % (built,))
    if problems:
        w.fail("; ".join(problems))
    return "%s hold a password, none readable by others; none in the build" % ", ".join(names)


def data_manager(run, root, log):
    wait_for_login_screen(run, log)
    log_in_as("admin", printed(log)["admin"])
    w.on_screen(w.MAIN_MENU, "the main menu after the administrator's log-in")
    server = DataManager()
    try:
        return accounts_from(server, run, root, log)
    finally:
        server.close()


def accounts_from(server, run, root, log):
    link_data_manager(server)
    # Three IDs, two passwords: "opc"'s is one letter, "opb" has none.
    if not server.push(command("252", accounts_section("opa;opc;opb", "pass1234;x"))):
        w.fail("the accounts document was refused")
    w.wait_for(lambda: ("opa", "pass1234") in operators(root), 20, "the operator opa stored")
    w.log_out(run)
    w.shot("login")
    log_in_as("opb", "")
    w.wait_for(lambda: r.box_shown(w.shot("current")), 20, "the refusal box")
    box = w.shot("refused")
    if w.blue(w.pixel(box, *QUESTION_OK)):
        w.fail("a question, not a refusal: " + box)
    w.tap(*r.BOX_OK)
    w.wait_for(lambda: not r.box_shown(w.shot("current")), 20, "the box to close")
    w.on_screen(w.LOGIN, "the log-in screen after the refusal")
    w.shot("after_refusal")
    if ("opb", "0") in q.rows(root, "select OperatorID, Event from NoteDB"):
        w.fail("opb logged in")
    stored = operators(root)
    if stored != [("opa", "pass1234")]:
        w.fail("operators stored: %r" % ([o for o, _ in stored],))
    refusals = w.read_log(log).count("refused (password rule)")
    if refusals != 2:
        w.fail("%d refusals logged, not 2" % refusals)
    # The account with a valid password opens as any operator's.
    log_in_as("opa", "pass1234")
    w.on_screen(w.MAIN_MENU, "the main menu after opa's log-in")
    w.shot("opa_main_menu")
    return "opa stored and logged in; opc and opb refused and logged, opb's empty password refused at the log-in"


def event_log(run, root, log):
    wait_for_login_screen(run, log)
    account(root, "opc", "pass1234")
    log_in_as("opc", "pass1234")
    w.on_screen(w.MAIN_MENU, "the main menu after the operator's log-in")
    menu = w.shot("main_menu")
    w.tap(150, 360, 0.8)  # Database
    q.screen_changes(menu, "the database menu")
    database = w.shot("database")
    w.tap(140, 249, 0.8)  # Event log
    q.screen_changes(database, "the event log")
    before = q.rows(root, "select Accession, OperatorID, Event from NoteDB")
    if ("opc", "0") not in [(o, e) for _, o, e in before]:
        w.fail("the operator's log-in is not in the event log: %r" % (before,))
    w.tap(400, 140, 0.5)  # the newest row: the operator's own log-in
    w.shot("selected")
    w.tap(85, 395, 0.5)  # Delete
    w.wait_for(lambda: r.box_shown(w.shot("current")), 20, "the delete button's box")
    box = w.shot("delete_box")
    if w.blue(w.pixel(box, *QUESTION_OK)):
        # The question whether to delete: answered as an operator would.
        w.tap(*QUESTION_OK)
        time.sleep(1.0)
        w.fail("the delete asked, not refused: rows now %r (%s)" % (
            q.rows(root, "select Accession, OperatorID, Event from NoteDB"), box))
    w.tap(*r.BOX_OK)
    w.wait_for(lambda: not r.box_shown(w.shot("current")), 20, "the box to close")
    w.shot("after_refusal")
    after = q.rows(root, "select Accession, OperatorID, Event from NoteDB")
    if after != before:
        w.fail("event-log rows changed: %r, then %r" % (before, after))
    return "delete refused at level 1, %d event-log rows kept" % len(after)


ROADS = {"secrets": secrets, "data-manager": data_manager, "event-log": event_log}


def main():
    road = ROADS.get(ROAD)
    if road is None:
        w.fail("no road " + ROAD)
    with w.program("access_walk_" + ROAD + "_") as (run, root, _, log):
        done = road(run, root, log)
        if run.poll() is not None:
            w.fail("the program ended: " + w.read_log(log)[-3000:])
        print("walk done: " + done, flush=True)


if __name__ == "__main__":
    main()
