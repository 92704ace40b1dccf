#!/usr/bin/env python3
"""Teldora installed and used in a real window, the way a person uses it.

The build is installed into a scratch prefix, and the installed program
runs on the X server this test is given (tests/support/run_under_xvfb.sh
starts a private Xvfb), with an address book and a GNOME Calls history of
its own. xdotool moves and clicks the pointer and presses keys; the window's
pixels are read back from the X server with ImageMagick's `import`.

Where to tap, and what the window should show after each step, come from a
twin: the same installed program run headless through the script driver on
a copy of the same address book, replaying the same steps, with `texts` and
`dump` for the places and `shot` for the picture. The twin's picture is
drawn by the same program with the same fonts in the same run, so a font or
skin update changes both alike; a step passes when the real window shows
the twin's picture (a few stray pixels allowed), when the program's
diagnostic log says what happened, and when the files it writes (the cards,
the favourites, the settings) hold the change.

Every wait is for a state (a log line, a file's contents, the window's
picture), with a deadline; none is a fixed sleep.

Exit code 77 (skipped) without an X server, xdotool or ImageMagick.
"""

import argparse
import ctypes
import glob
import os
import shutil
import sqlite3
import subprocess
import sys
import time
from datetime import datetime, timedelta, timezone

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from screen_listing import Look  # noqa: E402

SCREEN = (480, 800)
SCREEN_SETTING = "480x800@96"
# The frame-time box the diagnostic log switch draws at the top left.
OVERLAY = (160, 22)
# A step's picture is the twin's when at most this share of pixels differ.
MAX_DIFFERENT = 0.004


def skip(message):
    print("SKIP: " + message)
    sys.exit(77)


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def wait_until(what, check, timeout=15.0, every=0.05):
    """check()'s first true answer; a failure naming WHAT after TIMEOUT s."""
    deadline = time.monotonic() + timeout
    while True:
        answer = check()
        if answer:
            return answer
        if time.monotonic() > deadline:
            fail(f"waited {timeout:.0f} s for {what}")
        time.sleep(every)


# --- The address book ------------------------------------------------------

# (UID, first, last, vCard lines of fields). Enough people that the list
# scrolls, with last names spread over the alphabet for the ruler.
PEOPLE = [
    ("anna", "Anna", "Lindqvist", ["TEL;TYPE=CELL:+46 70 123 45 67", "EMAIL:anna@example.se"]),
    ("bert", "Bert", "Olsen", ["TEL;TYPE=CELL:+47 22 33 44 55"]),
    ("john", "John", "Smith", ["TEL;TYPE=HOME:030 1234567"]),
    ("karl", "Karl", "Weber", ["TEL;TYPE=CELL:+49 170 1112233"]),
    ("maria", "Maria", "Garcia", ["EMAIL:maria@example.org"]),
    ("zoe", "Zoe", "Young", ["TEL;TYPE=CELL:+1 555 000 1111"]),
]
FILLER = ["Abbott", "Baker", "Carter", "Dalton", "Ellis", "Fischer", "Hansen", "Ivanova", "Jensen",
          "Kowalski", "Lambert", "Meyer", "Novak", "Ortega", "Petrov", "Quinn", "Rossi", "Schmidt",
          "Tanaka", "Urban", "Vogel", "Walsh", "Xavier", "Yilmaz", "Zimmer", "Adler", "Brandt",
          "Costa", "Dubois", "Eriksen"]


def card(uid, first, last, lines):
    body = ["BEGIN:VCARD", "VERSION:3.0", f"UID:{uid}", f"N:{last};{first};;;", f"FN:{first} {last}",
            *lines, "NOTE:written by the desktop test", "END:VCARD"]
    return "\r\n".join(body) + "\r\n"


def make_home(home):
    for sub in ("config/teldora", "data/teldora/contacts", "data/calls", "run", "tmp"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    with open(os.path.join(home, "config/teldora/registry.reg"), "w") as f:
        f.write('Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn]\n'
                '"Log"=dword:00000001\n')
    folder = os.path.join(home, "data/teldora/contacts")
    people = PEOPLE + [(f"filler{i}", "Pat", name, [f"TEL;TYPE=CELL:+44 7700 9000{i:02d}"])
                       for i, name in enumerate(FILLER)]
    for uid, first, last, lines in people:
        with open(os.path.join(folder, uid + ".vcf"), "w", newline="") as f:
            f.write(card(uid, first, last, lines))
    # The call history as GNOME Calls keeps it: two missed calls from Anna
    # this morning, one call to Bert two days ago.
    db = sqlite3.connect(os.path.join(home, "data/calls/records.db"))
    db.executescript(
        "CREATE TABLE 'calls' ('id' INTEGER PRIMARY KEY AUTOINCREMENT, 'target' TEXT, 'inbound' INTEGER,"
        " 'start' BLOB, 'answered' BLOB, 'end' BLOB, 'protocol' TEXT);")
    today = datetime.now().astimezone().replace(hour=0, minute=0, second=0, microsecond=0)

    def stamp(t):
        return t.astimezone(timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%fZ")
    calls = [("+46701234567", 1, today + timedelta(minutes=30), None, 0),
             ("+46701234567", 1, today + timedelta(minutes=45), None, 0),
             ("+4722334455", 0, today - timedelta(days=2, hours=-10), today - timedelta(days=2, hours=-10), 95)]
    for target, inbound, start, answered, seconds in calls:
        db.execute("INSERT INTO calls (target, inbound, start, answered, end, protocol) VALUES (?,?,?,?,?,?)",
                   (target, inbound, stamp(start), stamp(answered) if answered else None,
                    stamp(start + timedelta(seconds=seconds)), "tel"))
    db.commit()
    db.close()


def environment(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run", TMPDIR=home + "/tmp", LANG="C", TELDORA_SCREEN=SCREEN_SETTING,
               DBUS_SESSION_BUS_ADDRESS="disabled:")
    for name in ("LC_ALL", "LC_MESSAGES", "LC_TIME", "TELDORA_SCRIPT", "TELDORA_VIDEO", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


# --- Pictures ---------------------------------------------------------------

def rgb_of_png(path):
    out = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    if len(out) != SCREEN[0] * SCREEN[1] * 3:
        fail(f"{path} is not a {SCREEN[0]} x {SCREEN[1]} picture")
    return out


def different_pixels(a, b):
    """How many pixels of two frames differ by more than 565 rounding, the
    frame-time box left out."""
    width, height = SCREEN
    count = 0
    for y in range(height):
        row = y * width * 3
        ra, rb = a[row:row + width * 3], b[row:row + width * 3]
        if ra == rb:
            continue
        start = OVERLAY[0] if y < OVERLAY[1] else 0
        for x in range(start, width):
            i = x * 3
            if (abs(ra[i] - rb[i]) > 24 or abs(ra[i + 1] - rb[i + 1]) > 24 or abs(ra[i + 2] - rb[i + 2]) > 24):
                count += 1
    return count


def write_ppm(path, rgb):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % SCREEN + rgb)


# --- The twin ---------------------------------------------------------------

class Twin:
    """The installed program run headless over a copy of the pristine home,
    replaying the steps so far."""

    def __init__(self, program, pristine, scratch):
        self.program, self.pristine, self.scratch = program, pristine, scratch
        self.runs = 0
        self.seconds = 0.0

    def rebase(self, home):
        """From now on the twin starts from HOME's settings and data."""
        self.pristine = os.path.join(self.scratch, f"pristine{self.runs}")
        for sub in ("config", "data"):
            shutil.copytree(os.path.join(home, sub), os.path.join(self.pristine, sub), symlinks=True)
        for sub in ("run", "tmp"):
            os.makedirs(os.path.join(self.pristine, sub), mode=0o700)

    def look(self, script):
        self.runs += 1
        home = os.path.join(self.scratch, f"twin{self.runs}")
        shutil.copytree(self.pristine, home, symlinks=True)
        shot = os.path.join(self.scratch, f"twin{self.runs}.png")
        with open(os.path.join(home, "script.txt"), "w") as f:
            f.write("idle\n" + script + f"texts\ndump\nshot {shot}\nquit\n")
        env = environment(home)
        env["TELDORA_SCRIPT"] = os.path.join(home, "script.txt")
        began = time.monotonic()
        r = subprocess.run([self.program], env=env, capture_output=True, text=True, timeout=120)
        self.seconds += time.monotonic() - began
        if r.returncode != 0:
            fail(f"the twin ended with {r.returncode}: {r.stderr}")
        look = Look(r.stdout, fail, "the twin")
        look.rgb = rgb_of_png(shot)
        look.shot = shot
        shutil.rmtree(home)
        return look


# --- The real window ---------------------------------------------------------

XNAMES = {"SOFT_LEFT": "F1", "SOFT_RIGHT": "F2", "Backspace": "BackSpace", "Enter": "Return", "Esc": "Escape"}


def xdotool(*words):
    r = subprocess.run(["xdotool", *[str(w) for w in words]], capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"xdotool {' '.join(map(str, words))}: {r.stderr}")
    return r.stdout


def close_window(window):
    """What a window manager does when the user closes a window: the
    WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


class Window:
    def __init__(self, process, log_path, scratch):
        self.process, self.log_path, self.scratch = process, log_path, scratch
        found = wait_until("the program's window",
                           lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                                                  capture_output=True, text=True).stdout.split() or
                           self.check_running())
        self.id = int(found[0])
        wait_until("the window to show", lambda: "Map State: IsViewable" in
                   subprocess.run(["xwininfo", "-id", str(self.id)], capture_output=True, text=True).stdout)
        geometry = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", self.id).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        if (int(geometry["WIDTH"]), int(geometry["HEIGHT"])) != SCREEN:
            fail(f"the window is {geometry['WIDTH']} x {geometry['HEIGHT']}")
        self.shots = 0

    def check_running(self):
        if self.process.poll() is not None:
            fail(f"the program ended with {self.process.returncode}")
        return None

    # The diagnostic log, UTF-16 as the program writes it.
    def log(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-16-le", errors="replace")
        except FileNotFoundError:
            return ""

    def mark(self):
        return len(self.log())

    def wait_log(self, line, since=0, timeout=15.0):
        return wait_until(f'the log line "{line}"',
                          lambda: line in self.log()[since:] or self.check_running(), timeout)

    def pixels(self):
        out = subprocess.run(["import", "-window", "root", "-crop", f"{SCREEN[0]}x{SCREEN[1]}+{self.x}+{self.y}",
                              "-depth", "8", "rgb:-"], capture_output=True).stdout
        return out if len(out) == SCREEN[0] * SCREEN[1] * 3 else None

    def wait_picture(self, twin_look, what, timeout=15.0):
        """Waits until the window shows the twin's picture."""
        limit = int(SCREEN[0] * SCREEN[1] * MAX_DIFFERENT)
        last = [None, None]

        def matches():
            self.check_running()
            rgb = self.pixels()
            if rgb is None:
                return False
            last[0], last[1] = rgb, different_pixels(rgb, twin_look.rgb)
            return last[1] <= limit
        try:
            wait_until(what, matches, timeout, every=0.1)
        except Failure:
            self.shots += 1
            path = os.path.join(self.scratch, f"window{self.shots}.ppm")
            if last[0]:
                write_ppm(path, last[0])
            fail(f"the window does not show {what}: {last[1]} pixels differ from {twin_look.shot} (see {path})")

    def focus(self):
        xdotool("windowfocus", "--sync", self.id)

    def do(self, step):
        kind = step[0]
        if kind == "tap":
            xdotool("mousemove", "--window", self.id, step[1], step[2], "click", 1)
        elif kind == "drag":
            points = step[1]
            words = ["mousemove", "--window", self.id, points[0][0], points[0][1], "mousedown", 1]
            for x, y in points[1:]:
                words += ["sleep", "0.05", "mousemove", "--window", self.id, x, y]
            words += ["sleep", "0.05", "mouseup", 1]
            xdotool(*words)
        elif kind == "key":
            self.focus()
            xdotool("key", "--delay", 100, *[XNAMES.get(k, k) for k in step[1:]])
        elif kind == "type":
            self.focus()
            xdotool("type", "--delay", 100, step[1])


def script_of(steps):
    """The twin's script of the steps."""
    lines = []
    for step in steps:
        kind = step[0]
        if kind == "tap":
            lines.append(f"tap {step[1]} {step[2]}")
        elif kind == "drag":
            points = step[1]
            lines.append(f"down {points[0][0]} {points[0][1]}")
            lines += [f"move {x} {y}" for x, y in points[1:]]
            lines.append(f"up {points[-1][0]} {points[-1][1]}")
        elif kind == "key":
            lines += [f"key {k}" for k in step[1:]]
        elif kind == "type":
            lines.append(f"type {step[1]}")
        elif kind == "cmdline":
            lines.append(f"cmdline {step[1]}")
        lines.append("idle")
    return "".join(line + "\n" for line in lines)


# --- The whole flow -----------------------------------------------------------

def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def run_flow(args, prefix, scratch):
    program = os.path.join(prefix, "bin/teldora")
    tool = os.path.join(prefix, "bin/teldora-contacts")
    pristine = os.path.join(scratch, "pristine")
    make_home(pristine)
    home = os.path.join(scratch, "home")
    shutil.copytree(pristine, home, symlinks=True)
    env = environment(home)
    folder = os.path.join(home, "data/teldora/contacts")
    twin = Twin(program, pristine, scratch)
    steps = []

    def contacts(*words):
        r = subprocess.run([tool, *words], env=env, capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"teldora-contacts {' '.join(words)}: {r.stderr}")
        return r.stdout

    def settings():
        return read(os.path.join(home, "config/teldora/registry.reg"))

    print("-- start-up to the main form")
    start = twin.look("")
    rows = start.rows()
    if rows[:3] != ["Abbott[s: Pat]", "Adler[s: Pat]", "Baker[s: Pat]"]:
        fail(f"the twin's list starts {rows[:3]}")
    out = open(os.path.join(scratch, "program.txt"), "w")
    process = subprocess.Popen([program], env=env, stdout=out, stderr=subprocess.STDOUT)
    try:
        window = Window(process, os.path.join(home, "tmp/teldora.txt"), scratch)
        window.wait_log(" start: main form shown")
        window.wait_picture(start, "the main form with the contacts list")

        def step(what, *action, picture=True):
            """Does ACTION in the window; with PICTURE, waits until the
            window shows what the twin shows after it."""
            steps.append(action)
            mark = window.mark()
            look = twin.look(script_of(steps)) if picture else None
            window.do(action)
            if picture:
                window.wait_picture(look, what)
            return look, mark

        print("-- type-to-find on the keypad")
        found, mark = step("John found by 5646", "key", "5", "6", "4", "6")
        if found.rows() != ["Smith [h:John]"]:
            fail(f"5646 finds {found.rows()}")
        if window.log()[mark:].count("set_filter_string()") < 4:
            fail("the four digits did not each filter the list")
        closed, _ = step("the whole list again", "key", "SOFT_RIGHT")
        if closed.rows()[:1] != ["Abbott[s: Pat]"]:
            fail(f"closing the keypad leaves {closed.rows()[:3]}")

        print("-- the ruler")
        letters = {t.text: t for t in closed.texts if t.id == "" and t.x >= SCREEN[0] - 20 and len(t.text) == 1}
        if "A" not in letters or "H" not in letters:
            fail(f"the ruler shows {sorted(letters)}")
        top, bottom = letters["A"].centre(), letters["H"].centre()
        path = [top] + [(top[0], top[1] + (bottom[1] - top[1]) * i // 6) for i in range(1, 7)]
        ruled, _ = step("the list at H after the ruler's drag", "drag", path)
        first = ruled.rows()[0]
        if not first.startswith("Hansen"):
            fail(f"after the drag to H the list starts with {first}")

        print("-- opening a card")
        weber = ruled.text("big", "Weber[s: Karl]")
        view, mark = step("Karl Weber's card", "tap", *weber.centre())
        window.wait_log("ContactForm: open ", mark)
        view.text("firstname", "Karl")
        view.text("big", "+49 170 1112233")
        karl_id = contacts("find", "Weber").split("\t")[0]

        print("-- starring")
        firstname = view.text("firstname", "Karl")
        step("the star lit", "tap", SCREEN[0] - 24, firstname.y + 10)
        wait_until("Karl among the favourites", lambda: "Weber" in contacts("favorites"))

        print("-- editing the name")
        edit, mark = step("the card in edit mode", "tap", *view.element("edit_mode").centre())
        window.wait_log("ContactForm: edit mode", mark)
        step("the name editor", "tap", SCREEN[0] - 24, edit.text("firstname", "Karl").y + 10)
        step("the first name emptied", "key", "End", *["Backspace"] * 4, picture=False)
        typed, _ = step("the new first name in the text field", "type", "Carl")
        karl = os.path.join(folder, "karl.vcf")
        back = typed.element("cancel")
        saved, mark = step("the card with the new name", "tap", *back.centre())
        wait_until("the new name in karl.vcf", lambda: "N:Weber;Carl;;;" in read(karl))
        saved.text("firstname", "Carl")
        if "NOTE:written by the desktop test" not in read(karl):
            fail("the edit lost the card's note: " + read(karl))

        print("-- adding a field")
        add = saved.text("#text", "Add a field")
        chooser, _ = step("the field chooser", "tap", *add.centre())
        kinds = chooser.rows()
        if "Mobile" in kinds or "E-mail" not in kinds:
            fail(f"the chooser offers {kinds}")
        step("the e-mail editor", "tap", *chooser.text("big", "E-mail").centre(), picture=False)
        typed, _ = step("the typed address in the text field", "type", "karl@example.de")
        added, _ = step("the card with the address", "tap", *typed.element("cancel").centre())
        wait_until("the address in karl.vcf", lambda: "karl@example.de" in read(karl))
        added.text("big", "karl@example.de")

        print("-- deleting")
        menu, _ = step("the question", "tap", *added.text("#text", "Delete contact").centre())
        really = [t for t in menu.texts if t.id == "#text" and t.text != "Cancel"]
        if not really:
            fail(f"the question offers {[t.text for t in menu.texts]}")
        mark = window.mark()
        gone, _ = step("the list without Karl", "tap", *really[-1].centre())
        window.wait_log(f"ContactForm: delete {karl_id}", mark)
        wait_until("karl.vcf in the trash", lambda: not os.path.exists(karl) and
                   glob.glob(os.path.join(home, "data/Trash/files/karl*.vcf")))
        if any("Weber" in row for row in gone.rows()) or "Weber" in contacts("list"):
            fail("Karl is still listed")
        # From here on no step depends on where the list stands: the twin
        # starts again from the address book as it now is.
        steps.clear()
        twin.rebase(home)

        print("-- recents")
        tab = gone.element("button_recents")
        recents, _ = step("the recent calls", "tap", *tab.centre())
        names = [t.text for t in recents.texts if t.id == "firstlast"]
        if names != ["Anna Lindqvist", "Bert Olsen"]:
            fail(f"the recent calls name {names}")
        if [t.text for t in recents.texts if t.id == "count"] != [" (2)"]:
            fail("Anna's two missed calls are not one row of two")

        print("-- switching the skin")
        menu, _ = step("the main menu", "tap", *recents.element("button_menu").centre())
        skins, _ = step("the skins", "tap", *menu.text("#text", "Skin").centre())
        night, _ = step("the Night skin", "tap", *skins.text("#text", "Night").centre())
        wait_until("the skin setting", lambda: '"Skin"="night"' in settings())
        if different_pixels(night.rgb, recents.rgb) < SCREEN[0] * SCREEN[1] // 2:
            fail("the Night skin looks like the Daylight one")

        print("-- switching the language")
        menu, _ = step("the main menu at night", "tap", *night.element("button_menu").centre())
        languages, _ = step("the languages", "tap", *menu.text("#text", "Language").centre())
        german, _ = step("the German texts", "tap", *languages.text("#text", "german").centre())
        wait_until("the language setting", lambda: '"Language"="german"' in settings())
        labels = [t.text for t in german.texts if t.id == "label"]
        if "Contacts" in labels or not labels:
            fail(f"the tabs read {labels} in German")

        print("-- a second start with open:NUMBER")
        mark = window.mark()
        steps.append(("cmdline", "open:+46701234567"))
        anna = twin.look(script_of(steps))
        # The later start writes a log of its own, anew: in a temporary
        # folder of its own it leaves the running program's log in place.
        later = dict(env, TMPDIR=os.path.join(home, "later"))
        os.makedirs(later["TMPDIR"])
        second = subprocess.run([program, "open:+46701234567"], env=later, capture_output=True, text=True,
                                timeout=30)
        if second.returncode != 0 or second.stdout or second.stderr:
            fail(f"the second start ended with {second.returncode}: {second.stdout}{second.stderr}")
        window.wait_log("ContactForm: open ", mark)
        if "Anna Lindqvist" not in window.log()[mark:]:
            fail("the second start did not open Anna's card: " + window.log()[mark:])
        window.wait_picture(anna, "Anna's card at night, in German")
        anna.text("firstname", "Anna")

        print("-- closing the window")
        close_window(window.id)
        try:
            code = process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("the program did not end when its window was closed")
        if code != 0:
            fail(f"the program ended with {code} when its window was closed")
        if "Application::~Application()" not in window.log():
            fail("the program did not shut down in order: " + window.log()[-500:])
        if os.path.exists(os.path.join(home, "run/teldora/VeneerClass_Teldora")):
            fail("the ended program left its socket")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        out.close()
    print(f"PASS: the whole flow in a real window ({twin.runs} twin runs, {twin.seconds:.1f} s)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        skip("no X server (package xvfb)")
    for program, package in (("xdotool", "xdotool"), ("import", "imagemagick"), ("convert", "imagemagick"),
                             ("xwininfo", "x11-utils")):
        if shutil.which(program) is None:
            skip(f"{program} is not installed (package {package})")
    scratch = os.path.abspath(args.scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    prefix = os.path.join(scratch, "prefix")
    r = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], capture_output=True, text=True)
    if r.returncode != 0:
        print(f"FAIL: cmake --install: {r.stdout[-2000:]}{r.stderr[-2000:]}")
        sys.exit(1)
    try:
        run_flow(args, prefix, scratch)
    except Failure as failure:
        print(f"FAIL: {failure}")
        print(f"(kept: {scratch})")
        sys.exit(1)
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
