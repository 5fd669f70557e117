"""Shared set-up of the asset tests: command-line folders and the tool modules."""

import argparse
import os
import re
import sys
import unittest
import xml.parsers.expat

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))

import common  # noqa: E402,F401

ARGS = None


def run():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--resources", required=True)
    ap.add_argument("--social", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--service-conf", required=True)
    # only the rebuild test uses these: the build's work folder and its tools
    ap.add_argument("--work")
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--oggenc", default="oggenc")
    ap.add_argument("--oggdec", default="oggdec")
    ap.add_argument("--font-face")
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def res(*parts):
    return os.path.join(ARGS.resources, *parts)


def read_strings_xml(path):
    """Reads strings.xml the way the game does: every "string" element is an entry
    keyed by its first attribute; its direct text, with \\' made ', is the value."""
    table = {}
    state = {"key": None}

    def start(name, attrs):
        # ordered attributes: [name1, value1, name2, value2, ...]
        if name == "string" and len(attrs) >= 2:
            state["key"] = attrs[1]
            table[attrs[1]] = ""
        else:
            state["key"] = None

    def end(name):
        state["key"] = None

    def text(s):
        if state["key"] is not None:
            table[state["key"]] += s

    p = xml.parsers.expat.ParserCreate("UTF-8")
    p.ordered_attributes = True
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = text
    with open(path, "rb") as f:
        p.ParseFile(f)
    return {k: v.replace("\\'", "'") for k, v in table.items()}


def parse_strings_file(text):
    """Entries of a .strings file (quoted or bare tokens, comments); raises on bad syntax."""
    quotables = set(range(0, 0x21)) | set(b"\"'(),;<=>[\\]`{}") | {0x7F} | set(range(0x80, 0x100))
    data = text.encode("utf-8")
    i, n, out = 0, len(data), []

    def skip(i):
        while i < n:
            if data[i] in b" \t\n\r\x0b\x0c\x08":
                i += 1
            elif data.startswith(b"//", i):
                j = data.find(b"\n", i)
                i = n if j < 0 else j + 1
            elif data.startswith(b"/*", i):
                j = data.find(b"*/", i + 2)
                if j < 0:
                    raise ValueError("open comment")
                i = j + 2
            else:
                break
        return i

    def token(i):
        if i < n and data[i] == 0x22:
            j = i + 1
            while j < n and data[j] != 0x22:
                if data[j] == 0x5C:
                    j += 1
                j += 1
            if j >= n:
                raise ValueError("open quote")
            return data[i + 1:j].decode("utf-8"), j + 1
        j = i
        while j < n and data[j] not in quotables:
            j += 1
        if j == i:
            raise ValueError("token expected at %d" % i)
        return data[i:j].decode("utf-8"), j

    while True:
        i = skip(i)
        if i >= n:
            return out
        key, i = token(i)
        i = skip(i)
        value = None
        if i < n and data[i] == ord("="):
            i = skip(i + 1)
            value, i = token(i)
            i = skip(i)
        if i >= n or data[i] != ord(";"):
            raise ValueError("';' expected after %r" % key)
        out.append((key, value))
        i += 1
