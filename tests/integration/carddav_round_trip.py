#!/usr/bin/env python3
"""A CardDAV round trip through the real programs.

A Radicale server on a free local port, with its storage in a scratch
folder, receives the vCard corpus from a vdir (made one card a file by
`teldora-contacts import`) through vdirsyncer. A second vdir, Teldora's,
is synced down from it; teldora-contacts edits, adds, stars and deletes
there, and so does the program itself through its screens (a scripted run:
a name edited on the card, a field added, a contact starred, one deleted);
a second sync carries that up. Then the server's cards are compared
with what it held before, property by property: every property Teldora
does not show arrives unchanged, the edit and the new card arrive, the
deleted card is gone, and vdirsyncer reports no conflict. A last sync down
into the first vdir brings the changes there. Last, a card is changed on the
server while the program shows it: after the next sync the card on the
screen shows the change, and nothing is lost on either side.

Exit code 77 (skipped) when Radicale or vdirsyncer is not installed.
"""

import argparse
import collections
import os
import shutil
import socket
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from screen_listing import Look, tap  # noqa: E402


def skip(message):
    print("SKIP: " + message)
    sys.exit(77)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def unfold(text):
    """The logical lines of a vCard text."""
    lines = []
    for raw in text.replace("\r\n", "\n").split("\n"):
        if raw[:1] in (" ", "\t") and lines:
            lines[-1] += raw[1:]
        elif raw:
            lines.append(raw)
    return lines


def split_line(line):
    """(GROUP.NAME upper case, sorted parameters, value) of a property line."""
    # The first ':' outside a quoted parameter value ends the name part.
    quoted = False
    for i, c in enumerate(line):
        if c == '"':
            quoted = not quoted
        elif c == ":" and not quoted:
            head, value = line[:i], line[i + 1:]
            break
    else:
        head, value = line, ""
    parts = head.split(";")
    params = tuple(sorted(p.upper() for p in parts[1:]))
    return parts[0].upper(), params, value


def properties(text):
    """The card's properties as a multiset, without BEGIN/END lines."""
    props = collections.Counter()
    for line in unfold(text):
        name, params, value = split_line(line)
        if name in ("BEGIN", "END"):
            continue
        props[(name, params, value)] += 1
    return props


def uid_of(text):
    for line in unfold(text):
        name, _, value = split_line(line)
        if name.rsplit(".", 1)[-1] == "UID":
            return value.strip()
    return None


def server_cards(storage):
    """UID -> card text of every card the server stores."""
    cards = {}
    for root, _, files in os.walk(storage):
        if ".Radicale.cache" in root:
            continue
        for f in files:
            if f.endswith(".vcf"):
                with open(os.path.join(root, f), encoding="utf-8") as fh:
                    text = fh.read()
                cards[uid_of(text)] = text
    return cards


class Run:
    def __init__(self, args, env):
        self.args = args
        self.env = env

    def tool(self, folder, *words, check=True):
        r = subprocess.run([self.args.tool, "--folder", folder, *words], env=self.env,
                           capture_output=True, text=True)
        if check and r.returncode != 0:
            fail(f"teldora-contacts {' '.join(words)}: {r.returncode}: {r.stderr}")
        return r

    def sync(self, pair, check=True):
        r = subprocess.run(["vdirsyncer", "-c", self.config, "sync", pair], env=self.env,
                           capture_output=True, text=True)
        out = r.stdout + r.stderr
        print(f"-- vdirsyncer sync {pair}: {len(out.splitlines())} lines of output")
        if check and r.returncode != 0:
            print(out)
            fail(f"vdirsyncer sync {pair} ended with {r.returncode}")
        if "conflict" in out.lower():
            fail(f"vdirsyncer reports a conflict syncing {pair}")
        return out


SCREEN = "480x4000@96"  # tall enough that the whole synced list shows at once


class Program:
    """The teldora program run through scripts on the synced vdir."""

    def __init__(self, path, folder, env, scratch):
        self.path, self.env, self.scratch = path, dict(env), scratch
        self.env.update(TELDORA_SCREEN=SCREEN, LANG="C")
        for name in ("LC_ALL", "LC_MESSAGES", "TELDORA_VIDEO"):
            self.env.pop(name, None)
        config = os.path.join(env["XDG_CONFIG_HOME"], "teldora")
        os.makedirs(config, exist_ok=True)
        escaped = folder.replace("\\", "\\\\").replace('"', '\\"')
        with open(os.path.join(config, "registry.reg"), "w") as f:
            f.write('Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n'
                    f'"ContactsFolder"="{escaped}"\n')

    def start(self, script):
        path = os.path.join(self.scratch, "script.txt")
        with open(path, "w") as f:
            f.write("idle\n" + script + "quit\n")
        env = dict(self.env, TELDORA_SCRIPT=path)
        return subprocess.Popen([self.path], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def run(self, script):
        """Runs SCRIPT; what its last `texts` and `dump` showed."""
        p = self.start(script + "texts\ndump\n")
        out, err = p.communicate(timeout=120)
        if p.returncode != 0:
            fail(f"the program ended with {p.returncode}: {err}")
        return Look(out, fail)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()

    for program, package in (("radicale", "radicale"), ("vdirsyncer", "vdirsyncer")):
        if shutil.which(program) is None:
            skip(f"{program} is not installed (package {package})")

    scratch = args.scratch
    shutil.rmtree(scratch, ignore_errors=True)
    home = os.path.join(scratch, "home")
    env = dict(os.environ)
    for name, sub in (("HOME", ""), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                      ("XDG_RUNTIME_DIR", "run"), ("TMPDIR", "tmp")):
        path = os.path.join(home, sub)
        os.makedirs(path, exist_ok=True)
        env[name] = path
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    run = Run(args, env)

    # The server: no authentication, its storage in the scratch folder.
    port = free_port()
    storage = os.path.join(scratch, "storage")
    with open(os.path.join(scratch, "radicale.conf"), "w") as f:
        f.write(f"[server]\nhosts = 127.0.0.1:{port}\n[auth]\ntype = none\n"
                f"[storage]\nfilesystem_folder = {storage}\n[logging]\nlevel = warning\n")
    server_log = open(os.path.join(scratch, "radicale.log"), "w")
    server = subprocess.Popen(["radicale", "--config", os.path.join(scratch, "radicale.conf")],
                              env=env, stdout=server_log, stderr=subprocess.STDOUT)
    try:
        base = f"http://127.0.0.1:{port}"
        for _ in range(100):
            try:
                urllib.request.urlopen(base + "/", timeout=1)
                break
            except OSError:
                if server.poll() is not None:
                    fail("radicale ended: " + open(server_log.name).read())
                time.sleep(0.1)
        else:
            fail("radicale does not answer")
        # The user's collection, then the address book in it.
        urllib.request.urlopen(urllib.request.Request(base + "/teldora/", method="MKCOL"), timeout=10)
        body = ('<?xml version="1.0"?><mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><set><prop>'
                '<resourcetype><collection/><C:addressbook/></resourcetype></prop></set></mkcol>')
        request = urllib.request.Request(base + "/teldora/book/", data=body.encode(), method="MKCOL",
                                         headers={"Content-Type": "application/xml"})
        urllib.request.urlopen(request, timeout=10)

        desktop = os.path.join(scratch, "desktop")
        phone = os.path.join(scratch, "phone")
        os.makedirs(desktop)
        os.makedirs(phone)
        run.config = os.path.join(scratch, "vdirsyncer.conf")
        with open(run.config, "w") as f:
            f.write(f'[general]\nstatus_path = "{scratch}/status/"\n')
            for name, folder in (("desktop", desktop), ("phone", phone)):
                f.write(f'[pair {name}]\na = "{name}_vdir"\nb = "{name}_server"\ncollections = null\n'
                        f'[storage {name}_vdir]\ntype = "filesystem"\npath = "{folder}"\nfileext = ".vcf"\n'
                        f'[storage {name}_server]\ntype = "carddav"\nurl = "{base}/teldora/book/"\n'
                        f'username = "teldora"\npassword = "none"\n')

        for pair in ("desktop", "phone"):
            r = subprocess.run(["vdirsyncer", "-c", run.config, "discover", pair], env=env,
                               capture_output=True, text=True, input="")
            if r.returncode != 0:
                fail(f"vdirsyncer discover {pair}: {r.stdout}{r.stderr}")

        # Up: the corpus, one card a file.
        corpus = sorted(os.path.join(args.corpus, f) for f in os.listdir(args.corpus) if f.endswith(".vcf"))
        run.tool(desktop, "import", *corpus, check=False)
        # vdirsyncer reads UTF-8 only: the corpus's cards in legacy 8-bit
        # character sets (which Teldora reads) stay out of the sync.
        local = {}
        for f in sorted(os.listdir(desktop)):
            with open(os.path.join(desktop, f), "rb") as fh:
                data = fh.read()
            try:
                local[f] = data.decode("utf-8")
            except UnicodeDecodeError:
                print(f"-- left out, not UTF-8: {f}")
                os.remove(os.path.join(desktop, f))
        if len(local) < 50:
            fail(f"only {len(local)} cards imported from the corpus")
        # The server refuses some of the corpus's cards (no FN, lines that
        # are no properties: the corpus collects such faults). Those stay out
        # too, and from then on every sync must be clean.
        run.sync("desktop", check=False)
        before = server_cards(storage)
        for f, text in local.items():
            if uid_of(text) not in before:
                print(f"-- left out, refused by the server: {f}")
                os.remove(os.path.join(desktop, f))
        if len(before) < 50:
            fail(f"the server holds only {len(before)} of {len(local)} cards")
        run.sync("desktop")

        # Down into Teldora's vdir.
        run.sync("phone")
        listing = run.tool(phone, "list").stdout.splitlines()
        if len(listing) != len(before):
            fail(f"Teldora lists {len(listing)} contacts of the {len(before)} synced")

        def contact(line):
            f = line.split("\t")
            return f[0], f[1], f[2], f[3]
        rows = [contact(line) for line in listing]
        named = [r for r in rows if r[2]]
        edited_id, deleted_id, starred_id = named[0][0], named[1][0], named[2][0]

        def uid_for(contact_id):
            exported = run.tool(phone, "export", contact_id).stdout
            return uid_of(exported)
        edited_uid, deleted_uid, starred_uid = uid_for(edited_id), uid_for(deleted_id), uid_for(starred_id)

        run.tool(phone, "set", edited_id, "JobTitle", "Lighthouse keeper")
        run.tool(phone, "set", edited_id, "Mobile", "+47 912 34 567")
        new_id = run.tool(phone, "add", "Ingrid", "Solberg", "Fyr AS", "Email1", "ingrid@fyr.example").stdout.strip()
        new_uid = uid_for(new_id)
        run.tool(phone, "favorite", starred_id)
        run.tool(phone, "delete", deleted_id)

        # The program's own screens, on cards of people with plain names
        # (their list rows read "LAST[s: FIRST]").
        program = Program(args.program, phone, env, scratch)
        plain = [r for r in named[3:] if r[1].isalnum() and r[2].isalnum() and r[1].isascii() and r[2].isascii()
                 and sum(1 for o in rows if (o[1], o[2]) == (r[1], r[2])) == 1]
        if len(plain) < 4:
            fail(f"only {len(plain)} cards with plain names to use on the screens")
        screen_edited, screen_starred, screen_deleted = plain[:3]
        # The one changed on the server while shown has a number to change.
        watched = next((r for r in plain[3:] if any(split_line(line)[0].rsplit(".", 1)[-1] == "TEL"
                                                    for line in unfold(run.tool(phone, "export", r[0]).stdout))),
                       None)
        if watched is None:
            fail("no card with a plain name and a number to watch")

        def row_of(person, look):
            return look.text("big", f"{person[2]}[s: {person[1]}]")
        main_form = program.run("")
        open_edited = tap(row_of(screen_edited, main_form))
        card = program.run(open_edited)
        toggle = tap(card.element("edit_mode"))
        first = card.text("firstname", screen_edited[1])
        # The pencil at the head's right end in edit mode opens the name editor.
        name_editor = f"tap 456 {first.y + 10}\nidle\n"
        back = tap(card.element("cancel"))
        program.run(open_edited + toggle + name_editor + "key End\nidle\ntype  Teldora\nidle\n" + back)
        edited_name = screen_edited[1] + " Teldora"
        main_form = program.run("")
        open_edited = tap(main_form.text("big", f"{screen_edited[2]}[s: {edited_name}]"))
        edit_mode = program.run(open_edited + toggle)
        add = tap(edit_mode.text("#text", "Add a field"))
        chooser = program.run(open_edited + toggle + add)
        offered = [t.text for t in chooser.texts if t.id == "big"]
        kind_caption = next((k for k in ("Web page", "Pager", "Job title") if k in offered), None)
        if kind_caption is None:
            fail(f"the field chooser offers {offered}")
        added_value = {"Web page": "https://teldora.example/", "Pager": "+47 555 01 234",
                       "Job title": "Keeper"}[kind_caption]
        program.run(open_edited + toggle + add + tap(chooser.text("big", kind_caption)) +
                    f"type {added_value}\nidle\n" + back)
        # Starring, on another card.
        card = program.run(tap(row_of(screen_starred, main_form)))
        star = f"tap 456 {card.text('firstname', screen_starred[1]).y + 10}\nidle\n"
        program.run(tap(row_of(screen_starred, main_form)) + star)
        # Deleting, on a third, through the card's question.
        open_deleted = tap(row_of(screen_deleted, main_form)) + toggle
        question = program.run(open_deleted + tap(program.run(open_deleted).text("#text", "Delete contact")))
        really = [t for t in question.texts if t.id == "#text" and t.text != "Cancel"]
        program.run(open_deleted + tap(program.run(open_deleted).text("#text", "Delete contact")) + tap(really[-1]))
        favourites = run.tool(phone, "favorites").stdout
        if screen_starred[0] + "\t" not in favourites or starred_id + "\t" not in favourites:
            fail("the favourites after the screens: " + favourites)
        listed = run.tool(phone, "list").stdout
        if f"\t{screen_deleted[1]}\t{screen_deleted[2]}\t" in listed:
            fail(f"{screen_deleted[1]} {screen_deleted[2]} was not deleted on the screen")
        screen_edited_uid, screen_starred_uid, screen_deleted_uid = (
            uid_for(screen_edited[0]), uid_for(screen_starred[0]), None)
        for f in os.listdir(os.path.join(env["XDG_DATA_HOME"], "Trash", "files")):
            with open(os.path.join(env["XDG_DATA_HOME"], "Trash", "files", f), encoding="utf-8",
                      errors="replace") as fh:
                text = fh.read()
            if f"N:{screen_deleted[2]};{screen_deleted[1]}" in text.replace("\r\n", "\n"):
                screen_deleted_uid = uid_of(text)
        if screen_deleted_uid is None:
            fail("the card deleted on the screen is not in the trash")

        run.sync("phone")
        after = server_cards(storage)

        # The comparison on the server.
        problems = []
        for uid in (deleted_uid, screen_deleted_uid):
            if uid in after:
                problems.append(f"the deleted card {uid} is still on the server")
        if new_uid not in after:
            problems.append(f"the new card {new_uid} did not arrive")
        else:
            props = properties(after[new_uid])
            names = {name for name, _, _ in props}
            for want in ("FN", "N", "ORG", "EMAIL", "UID", "VERSION"):
                if want not in names:
                    problems.append(f"the new card lacks {want}")
            if not any(name == "EMAIL" and value == "ingrid@fyr.example" for name, _, value in props):
                problems.append("the new card's e-mail address did not arrive")
        # What Teldora writes on an edit: the edited parts and REV.
        shown = {"TITLE", "TEL", "REV"}
        # What the name editor and the field chooser write.
        screen_shown = {"N", "FN", "REV", {"Web page": "URL", "Pager": "TEL", "Job title": "TITLE"}[kind_caption]}
        for uid, card in before.items():
            if uid in (deleted_uid, screen_deleted_uid):
                continue
            if uid not in after:
                problems.append(f"{uid} vanished from the server")
                continue
            old, new = properties(card), properties(after[uid])
            if uid == edited_uid:
                strip = lambda c: collections.Counter({k: v for k, v in c.items()
                                                       if k[0].rsplit(".", 1)[-1] not in shown})
                if strip(old) != strip(new):
                    lost = strip(old) - strip(new)
                    gained = strip(new) - strip(old)
                    problems.append(f"the edited card {uid} changed beyond its edit: lost {dict(lost)}, "
                                    f"gained {dict(gained)}")
                if not any(k[0].endswith("TITLE") and k[2] == "Lighthouse keeper" for k in new):
                    problems.append("the edited title did not arrive")
                if not any(k[0].endswith("TEL") and k[2] == "+47 912 34 567" for k in new):
                    problems.append("the edited number did not arrive")
            elif uid == screen_edited_uid:
                strip = lambda c: collections.Counter({k: v for k, v in c.items()
                                                       if k[0].rsplit(".", 1)[-1] not in screen_shown})
                if strip(old) != strip(new):
                    problems.append(f"the card edited on the screen {uid} changed beyond its edit: "
                                    f"lost {dict(strip(old) - strip(new))}, gained {dict(strip(new) - strip(old))}")
                if not any(k[0].endswith("FN") and edited_name in k[2] for k in new):
                    problems.append(f"the name edited on the screen did not arrive: {dict(new)}")
                if not any(k[2] == added_value for k in new - old):
                    problems.append(f"the field added on the screen did not arrive: {dict(new - old)}")
            elif old != new:
                problems.append(f"{uid} changed on the server though Teldora did not edit it "
                                f"(starred: {uid in (starred_uid, screen_starred_uid)}): lost {dict(old - new)}, "
                                f"gained {dict(new - old)}")
        if problems:
            fail("\n  ".join(["the server's cards after the round trip:"] + problems))

        # And down again into the other vdir.
        run.sync("desktop")
        desktop_uids = {uid_of(open(os.path.join(desktop, f), encoding="utf-8", errors="replace").read())
                        for f in os.listdir(desktop)}
        if deleted_uid in desktop_uids or new_uid not in desktop_uids:
            fail("the second vdir did not get the deletion and the new card")
        # A sync with nothing to do stays quiet: nothing is uploaded again.
        quiet = run.sync("phone")
        if "Uploading" in quiet or "Copying" in quiet:
            fail("a sync without changes moved cards: " + quiet)

        # A card changed on the server while the program shows it. The
        # program polls its screen's texts until its script ends.
        watched_uid = uid_for(watched[0])
        look_again = "".join("wait 250\ntexts\n" for _ in range(60))
        shown = program.start(tap(row_of(watched, program.run(""))) + "dump\n" + look_again)
        lines = []
        for line in shown.stdout:  # the card is on the screen once its dump begins
            lines.append(line)
            if line.startswith("{ContactForm}"):
                break
        else:
            fail("the watched card did not open: " + shown.stderr.read())
        desktop_file = next(os.path.join(desktop, f) for f in os.listdir(desktop)
                            if uid_of(open(os.path.join(desktop, f), encoding="utf-8").read()) == watched_uid)
        with open(desktop_file, encoding="utf-8") as fh:
            text = fh.read()
        # Its first number, as another phone's edit would change it.
        lines = text.split("\n")
        at = next(i for i, line in enumerate(lines) if split_line(line)[0].rsplit(".", 1)[-1] == "TEL")
        line = lines[at].rstrip("\r")
        name, _, value = split_line(line)
        lines[at] = line[:len(line) - len(value)] + "+47 987 65 432" + lines[at][len(line):]
        text = "\n".join(lines)
        with open(desktop_file + ".part", "w", encoding="utf-8", newline="") as fh:
            fh.write(text)
        os.rename(desktop_file + ".part", desktop_file)
        began = time.monotonic()
        run.sync("desktop")
        run.sync("phone")
        print(f"-- synced in {time.monotonic() - began:.1f} s")
        out, err = shown.communicate(timeout=120)
        if shown.returncode != 0:
            fail(f"the program showing the watched card ended with {shown.returncode}: {err}")
        later = out.split("\n")
        if not any(line.startswith("big\t") and line.endswith("\t+47 987 65 432") for line in later):
            fail("the card on the screen did not show the number changed on the server; it showed:\n" +
                 "\n".join(sorted({line for line in later if line.startswith("big")})))
        server_text = server_cards(storage).get(watched_uid, "")
        phone_text = next(open(os.path.join(phone, f), encoding="utf-8").read() for f in os.listdir(phone)
                          if f.endswith(".vcf") and
                          uid_of(open(os.path.join(phone, f), encoding="utf-8").read()) == watched_uid)
        if properties(server_text) != properties(text) or properties(phone_text) != properties(text):
            fail("the watched card differs between the sides: server lost "
                 f"{dict(properties(text) - properties(server_text))}, phone lost "
                 f"{dict(properties(text) - properties(phone_text))}")
        quiet = run.sync("phone")
        if "Uploading" in quiet or "Copying" in quiet:
            fail("showing the changed card wrote it: " + quiet)
        print(f"PASS: {len(before)} cards up and down; through teldora-contacts and the screens each "
              "one edited, one starred, one deleted; one added; one changed on the server while shown")
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
        server_log.close()
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
