"""Shared helpers of the asset tools: paths, the course table, the award table,
property-list writing and reading."""

import configparser
import os
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

ASSETS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = os.path.dirname(ASSETS)

# Power-up catalogue in shop order; type 4 has no effect in play and is left out.
POWER_TYPES = ["0", "1", "2", "3", "5", "6", "7"]
POWER_NAMES = {
    "0": "Mulligan", "1": "Sticky Ball", "2": "Super Shot", "3": "Hazard Swap",
    "5": "Nitro", "6": "Ice Ball", "7": "Air Brakes",
}
POWER_PRICES = {"1": 40, "2": 150, "3": 80, "5": 200, "6": 60, "7": 100}


def write_if_changed(path, data):
    """Writes bytes or text, leaving the file untouched when it already holds them."""
    if isinstance(data, str):
        data = data.encode("utf-8")
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class World:
    def __init__(self, section, sec):
        self.name = section
        self.number = int(section[5:])
        self.title = sec.get("name")
        self.pack = int(sec.get("pack"))
        self.theme = sec.get("theme")
        self.song = sec.get("song", fallback="")
        self.hand = sec.getboolean("hand", fallback=False)
        self.seed = sec.getint("seed", fallback=self.number * 100 + 1)
        self.water = sec.getint("water", fallback=1)
        self.sand = sec.getint("sand", fallback=1)
        self.bubbles = sec.getint("bubbles", fallback=1)
        self.extra = {}
        for n in range(1, 10):
            text = sec.get("level%d" % n, fallback="")
            opts = {}
            for tok in text.split():
                k, _, v = tok.partition("=")
                opts[k] = v if v else "1"
            self.extra[n] = opts

    @property
    def name_key(self):
        return "tvl_world_%d" % self.number


def load_worlds():
    cp = configparser.ConfigParser(interpolation=None)
    cp.optionxform = str
    with open(os.path.join(ASSETS, "courses", "courses.ini"), encoding="utf-8") as f:
        cp.read_file(f)
    return [World(s, cp[s]) for s in cp.sections()]


def packs(worlds):
    out = {0: [], 1: [], 2: []}
    for w in worlds:
        out[w.pack].append(w)
    return out


class Award:
    def __init__(self, line):
        c = line.split("|")
        self.number, self.short, self.title, self.picture, self.description = c[:5]
        self.reward = int(c[5])


def load_awards():
    out = []
    with open(os.path.join(ASSETS, "data", "awards.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                out.append(Award(line))
    return out


def read_conf(path, key):
    """Reads one "key = value" entry of a settings file."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            s = line.strip()
            if not s or s.startswith("#"):
                continue
            k, sep, v = s.partition("=")
            if sep and k.strip() == key:
                return v.strip()
    raise KeyError("%s has no %s" % (path, key))


# ---- property lists -------------------------------------------------------

def _plist_value(v, indent):
    pad = "\t" * indent
    if isinstance(v, bool):
        return pad + ("<true/>" if v else "<false/>")
    if isinstance(v, int):
        return pad + "<integer>%d</integer>" % v
    if isinstance(v, float):
        return pad + "<real>%s</real>" % repr(v)
    if isinstance(v, str):
        return pad + "<string>%s</string>" % escape(v)
    if isinstance(v, (list, tuple)):
        inner = "\n".join(_plist_value(x, indent + 1) for x in v)
        return pad + "<array>\n" + inner + ("\n" if inner else "") + pad + "</array>"
    if isinstance(v, dict):
        lines = [pad + "<dict>"]
        for k, x in v.items():
            lines.append(pad + "\t<key>%s</key>" % escape(k))
            lines.append(_plist_value(x, indent + 1))
        lines.append(pad + "</dict>")
        return "\n".join(lines)
    raise TypeError(type(v))


def plist_text(obj):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<plist version="1.0">\n' + _plist_value(obj, 0) + "\n</plist>\n")


def _parse_node(n):
    if n.tag == "dict":
        out = {}
        kids = list(n)
        for i in range(0, len(kids), 2):
            if kids[i].tag != "key":
                raise ValueError("dict entry without key")
            out[kids[i].text or ""] = _parse_node(kids[i + 1])
        return out
    if n.tag == "array":
        return [_parse_node(k) for k in n]
    if n.tag in ("string", "key"):
        return n.text or ""
    if n.tag == "integer":
        return int(n.text)
    if n.tag == "real":
        return float(n.text)
    if n.tag == "true":
        return True
    if n.tag == "false":
        return False
    raise ValueError("unknown plist element " + n.tag)


def read_plist(path):
    root = ET.parse(path).getroot()
    if root.tag != "plist" or len(root) != 1:
        raise ValueError(path + ": not a property list")
    return _parse_node(root[0])
