#!/usr/bin/python3
"""Writes the level list "Levels.plist", the texts "strings.xml" and the awards
bundle of the social client from the course table and the award table.

    make_data.py --resources DIR --social DIR --service-conf FILE
"""

import argparse
import json
import os
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
import levelc  # noqa: E402

# Texts of the keys the game looks up directly.
UI_STRINGS = [
    ("tvl_swipe_to_scroll", "Swipe to scroll"),
    ("tvl_mulligan_first_shot", "You can't take a mulligan before your first shot."),
    ("tvl_mulligan_twice", "You can't take two mulligans in a row."),
    ("tvl_purchase_max_reached", "You already carry the most a hole allows."),
    ("tvl_purchase_not_enough", "You don't have enough ruvu zir."),
    ("tvl_tour_score", "Tour score:"),
    ("tvl_9_holes_par", "9 holes, par"),
    ("tvl_best_score", "Best:"),
    ("tvl_score_overall_par_label", "Overall par:"),
    ("tvl_score_even", "even"),
    ("tvl_saving_score", "Saving score..."),
]

POWER_DESC = {
    "0": "Take your last shot again from where you played it.",
    "1": "The ball sticks to the first wall or slope it hits.",
    "2": "A blazing fireball shot that flies much further.",
    "3": "Turns every water hazard into sand, and sand into water.",
    "5": "Tap in flight for a burst of upward speed.",
    "6": "Freezes the next water hazard the ball lands in.",
    "7": "Tap in flight to stop the ball dead in the air.",
}


def two_lines(text):
    """The bag writes a power-up's texts beside its icon, left of the buttons at the right edge:
    longer texts go on two lines, broken at the space nearest the middle."""
    if len(text) <= 28 or " " not in text:
        return text
    mid = len(text) / 2.0
    cut = min((i for i, ch in enumerate(text) if ch == " "), key=lambda i: abs(i - mid))
    return text[:cut] + "\n" + text[cut + 1:]


def power_unlock(t, worlds):
    byn = {w.number: w for w in worlds}
    price = common.POWER_PRICES.get(t)
    how = {
        "1": "Open more than 4 courses",
        "2": "Finish %s at or under par" % byn[16].title if 16 in byn else "Finish the sixth course at or under par",
        "3": "Finish six courses ten under par",
        "5": "Earn 30 awards",
        "6": "Finish %s ten under par" % byn[11].title if 11 in byn else "Finish a course ten under par",
        "7": "Find the hidden egg",
    }.get(t)
    if how is None:
        return "Always in your bag."
    return "%s, or unlock it now for %d ruvu zir." % (how, price)


def levels_plist(worlds, awards):
    d = {}
    pk = common.packs(worlds)
    for p in range(3):
        d["LevelGroup%d" % p] = [w.name for w in pk[p]]
    for w in worlds:
        d[w.name + "Name"] = w.name_key
        if w.song:
            d[w.name + "Song"] = w.song
        for n in range(1, 10):
            hole = levelc.hole_for(w, n)
            d["%s/Level%d/Par" % (w.name, n)] = str(hole.par)
            if hole.cap:
                d["%s/Level%d/LevelCap" % (w.name, n)] = "1"
    d["Powers"] = list(common.POWER_TYPES)
    for t in common.POWER_TYPES:
        d["Power%sName" % t] = "tvl_power_%s_name" % t
        d["Power%sDesc" % t] = "tvl_power_%s_desc" % t
        d["Power%sUnlockDesc" % t] = "tvl_power_%s_unlock" % t
    d["Achievements"] = [a.number for a in awards]
    for a in awards:
        d[a.number] = str(a.reward)
    return common.plist_text(d)


def strings_xml(worlds):
    entries = list(UI_STRINGS)
    for w in worlds:
        entries.append((w.name_key, w.title))
    for t in common.POWER_TYPES:
        entries.append(("tvl_power_%s_name" % t, common.POWER_NAMES[t]))
        entries.append(("tvl_power_%s_desc" % t, two_lines(POWER_DESC[t])))
        entries.append(("tvl_power_%s_unlock" % t, two_lines(power_unlock(t, worlds))))
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<resources>"]
    for k, v in entries:
        lines.append('    <string name="%s">%s</string>' % (k, escape(v)))
    lines.append("</resources>")
    return "\n".join(lines) + "\n"


def strings_token(text):
    # Quoted strings-file token; the texts hold no double quote or backslash.
    if '"' in text or "\\" in text:
        raise ValueError("text needs an escape: %r" % text)
    return '"%s"' % text


def awards_bundle(awards, prefix):
    info = {
        "awards": [
            {"identifier": "%s.%s" % (prefix, a.short),
             "rewardMoney": {"amount": 0, "currency": "DBB"},
             "counterMin": 0, "counterRange": 1}
            for a in awards],
        "achievable_list_identifier": prefix + ".awards",
    }
    lines = []
    for a in awards:
        ident = "%s.%s" % (prefix, a.short)
        lines.append("%s = %s;" % (strings_token("Award.%s.title" % ident), strings_token(a.title)))
        lines.append("%s = %s;" % (strings_token("Award.%s.description" % ident), strings_token(a.description)))
    return json.dumps(info, indent=2) + "\n", "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--resources", required=True)
    ap.add_argument("--social", required=True)
    ap.add_argument("--service-conf", required=True)
    a = ap.parse_args()
    worlds = common.load_worlds()
    awards = common.load_awards()
    prefix = common.read_conf(a.service_conf, "award_prefix")
    common.write_if_changed(os.path.join(a.resources, "Levels.plist"), levels_plist(worlds, awards))
    common.write_if_changed(os.path.join(a.resources, "strings.xml"), strings_xml(worlds))
    info, strings = awards_bundle(awards, prefix)
    common.write_if_changed(os.path.join(a.social, "SCAwards.bundle", "Info.json"), info)
    common.write_if_changed(os.path.join(a.social, "SCAwards.bundle", "en.lproj", "Localizable.strings"), strings)


if __name__ == "__main__":
    main()
