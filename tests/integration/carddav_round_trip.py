#!/usr/bin/env python3
"""A CardDAV round trip through the real programs.

A Radicale server on a free local port, with its storage in a scratch
folder, receives the vCard corpus from a vdir (made one card a file by
`teldora-contacts import`) through vdirsyncer. A second vdir, Teldora's,
is synced down from it; teldora-contacts edits, adds, stars and deletes
there; a second sync carries that up. Then the server's cards are compared
with what it held before, property by property: every property Teldora
does not show arrives unchanged, the edit and the new card arrive, the
deleted card is gone, and vdirsyncer reports no conflict. A last sync down
into the first vdir brings the changes there.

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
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
        run.sync("phone")
        after = server_cards(storage)

        # The comparison on the server.
        problems = []
        if deleted_uid in after:
            problems.append(f"the deleted card {deleted_uid} is still on the server")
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
        for uid, card in before.items():
            if uid == deleted_uid:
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
            elif old != new:
                problems.append(f"{uid} changed on the server though Teldora did not edit it "
                                f"(starred: {uid == starred_uid}): lost {dict(old - new)}, gained {dict(new - old)}")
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
        print(f"PASS: {len(before)} cards up and down; one edited, one added, one starred, one deleted")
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
