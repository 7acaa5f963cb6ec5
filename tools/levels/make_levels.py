#!/usr/bin/env python3
"""Writes career and cargo levels 7..30 to assets/levels/ from their descriptions.

    tools/levels/make_levels.py            # every level
    tools/levels/make_levels.py career 12  # one of them
    tools/levels/make_levels.py table      # their rows for assets/levels/README.md

The descriptions are in career_levels.py and cargo_levels.py: the road as
[metres, turn] steps from the start, the hills ([x, z, radius, height];
negative heights dig hollows) and the features in road order, (feature,
metres along the road, ...). level_design.py says what each feature places.
Change a description and run this again; the level files are committed as
the assets, and the random scenery of a level is the same on every run.
"""

import pathlib
import sys

from level_design import Level, dump
from career_levels import CAREER
from cargo_levels import CARGO
from time_limits import DRIVES

WORDS = {
    "coins": "coins", "coin_field": "a magnet that pulls in the coins off the road",
    "checkpoint": "a checkpoint", "cctv": "a speed camera", "mud": "mud",
    "barrier": "a barrier", "level_crossing": "a level-crossing barrier",
    "bumps_at": "speed bumps", "landslide": "a landslide", "ford": "a ford (RoadWater)",
    "lake": "a deep lake beside the road (Water)", "gorge": "a bridge over a gorge (ResetPos)",
    "village": "a village", "roadworks": "roadworks coned off (hurdles)",
    "field_fences": "fenced fields", "forest": "forest", "delivery": "the delivery lane",
}
PLURALS = {
    "checkpoint": "checkpoints", "cctv": "speed cameras", "barrier": "barriers",
    "landslide": "landslides", "ford": "fords (RoadWater)",
    "lake": "deep lakes beside the road (Water)", "gorge": "bridges over gorges (ResetPos)",
    "village": "villages",
}
COUNTS = {2: "two", 3: "three", 4: "four"}


def features(description):
    """The features of a level in words, in the order they first come."""
    seen = {}
    for name, *_ in description["features"]:
        if name in WORDS:
            seen[name] = seen.get(name, 0) + 1
    words = [COUNTS[count] + " " + PLURALS[name] if count > 1 and name in PLURALS else WORDS[name]
             for name, count in seen.items()]
    if description.get("trolley"):
        words.insert(0, "trolley with " + description["trolley"])
    return ", ".join(words)


def table():
    for mode, levels, column in (("Career", CAREER, 0), ("Cargo", CARGO, 1)):
        for number, d in levels.items():
            weather = ", ".join(w for w in ("rain", "wind", "thunder") if w in d["weather"])
            minutes, seconds = d["time"]
            print(f"| {mode} {number} \"{d['name']}\" | {d['idea']} | {features(d)} | "
                  f"{weather or 'clear'} | {minutes}:{seconds:02d} | {DRIVES[number][column]} s |")

ASSETS = pathlib.Path(__file__).resolve().parents[2] / "assets" / "levels"


def write(mode, number, description):
    level = Level(dict(description, mode=mode, seed=number * 7919 + (mode == "cargo")))
    path = ASSETS / mode / f"{number}.json"
    path.write_text(dump(level.file()) + "\n")
    return path


def main(argv):
    if argv[1:] == ["table"]:
        table()
        return
    for mode, levels in (("career", CAREER), ("cargo", CARGO)):
        if len(argv) > 1 and argv[1] != mode:
            continue
        for number, description in levels.items():
            if len(argv) > 2 and int(argv[2]) != number:
                continue
            print(write(mode, number, description))


if __name__ == "__main__":
    main(sys.argv)
