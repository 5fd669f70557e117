#!/usr/bin/python3
"""Sets every hole's par from the course report: what the hole deserves when it is
played well and played as people play.

    set_pars.py --report build/release/course-report.json [--dry-run]

par = the human-like player's median rounded down, but never below the grid
player's strokes nor more than one above them, and 3 to 5 unless the grid player
needs more. Generated holes get "par=N" in their course's levelN settings of
courses/courses.ini; hand-shaped holes get their "par N" line rewritten.
"""

import argparse
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402


def deserved(row):
    grid = int(row["grid_strokes"])
    median = float(row["human_median"])
    par = max(grid, min(grid + 1, int(math.floor(median + 1e-9))))
    return max(grid, min(5, max(3, par)))


def set_hand_par(path, par):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    new, n = re.subn(r"(?m)^par\s+\d+", "par %d" % par, text)
    if n == 0:
        new = text.rstrip("\n") + "\npar %d\n" % par
    if new != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(new)
        return True
    return False


def set_generated_pars(ini_text, pars):
    """pars: {(world, n): par}. Rewrites the levelN lines of the sections."""
    lines = ini_text.split("\n")
    out = []
    section = None
    seen = set()

    def flush(sec):
        # levelN lines the section did not have yet
        for (w, n), par in sorted(pars.items()):
            if w == sec and (w, n) not in seen:
                out.append("level%d = par=%d" % (n, par))
                seen.add((w, n))

    for line in lines:
        m = re.match(r"^\[(World\d+)\]", line)
        if m:
            if section:
                while out and out[-1] == "":
                    out.pop()
                flush(section)
                out.append("")
            section = m.group(1)
            out.append(line)
            continue
        m = re.match(r"^level(\d)\s*=\s*(.*)$", line)
        if section and m and (section, int(m.group(1))) in pars:
            n = int(m.group(1))
            toks = [t for t in m.group(2).split() if not t.startswith("par=")]
            toks.append("par=%d" % pars[(section, n)])
            out.append("level%d = %s" % (n, " ".join(toks)))
            seen.add((section, n))
            continue
        out.append(line)
    if section:
        while out and out[-1] == "":
            out.pop()
        flush(section)
        out.append("")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--report", required=True)
    ap.add_argument("--dry-run", action="store_true")
    a = ap.parse_args()
    with open(a.report, encoding="utf-8") as f:
        rows = json.load(f)
    worlds = {w.name: w for w in common.load_worlds()}
    generated = {}
    changed = 0
    for row in rows:
        w = worlds[row["course"]]
        n = int(row["hole"])
        par = deserved(row)
        if par != int(row["par"]):
            changed += 1
            print("%s/Level%d: par %d -> %d (grid %d, median %.1f)" % (w.name, n, int(row["par"]), par,
                                                                       int(row["grid_strokes"]), float(row["human_median"])))
        if a.dry_run:
            continue
        if w.hand:
            set_hand_par(os.path.join(common.ASSETS, "courses", w.name, "Level%d.hole" % n), par)
        else:
            generated[(w.name, n)] = par
    if generated and not a.dry_run:
        path = os.path.join(common.ASSETS, "courses", "courses.ini")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(set_generated_pars(text, generated))
    print("%d pars changed" % changed)


if __name__ == "__main__":
    main()
