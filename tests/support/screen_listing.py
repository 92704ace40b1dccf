"""Reading the script driver's `texts` and `dump` output: what a scripted
run of Teldora showed, with where each text and element is."""


class Listed:
    """One text of the `texts` listing or one element of the `dump`."""

    def __init__(self, ident, x, y, w, h, text=""):
        self.id, self.x, self.y, self.w, self.h, self.text = ident, x, y, w, h, text

    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2


def tap(at):
    """A tap in the middle of a listed text or element."""
    x, y = at.centre()
    return f"tap {x} {y}\nidle\n"


class Look:
    """What one `texts` and `dump` showed. `fail` is called with a message
    when a text or element asked for is not there; `who` names the run in
    that message."""

    def __init__(self, out, fail, who="the program"):
        self.fail, self.who = fail, who
        self.texts, self.elements = [], []
        for line in out.splitlines():
            brace, position = line.find("{"), line.find("} position=")
            if brace >= 0 and position > 0:
                words = line[position + 11:].split()
                self.elements.append(Listed(line[brace + 1:position], int(words[0]), int(words[1]),
                                            int(words[2].split("=")[1]), int(words[3])))
                continue
            fields = line.split("\t")
            if len(fields) == 3:
                x, y, w, h = (int(v) for v in fields[1].split())
                self.texts.append(Listed(fields[0], x, y, w, h, fields[2]))

    def text(self, ident, text):
        for t in self.texts:
            if t.id == ident and t.text == text:
                return t
        self.fail(f"{self.who} shows no {ident or 'text'} \"{text}\": {[(t.id, t.text) for t in self.texts]}")

    def element(self, ident):
        for e in self.elements:
            if e.id == ident and e.w > 0:
                return e
        self.fail(f"{self.who}'s screen has no element {ident}")

    def rows(self):
        return [t.text for t in self.texts if t.id == "big"]
