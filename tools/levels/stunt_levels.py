#!/usr/bin/env python3
"""Stunt levels 7 to 30, laid element by element with stunt.py.

    python3 tools/levels/stunt_levels.py            # writes assets/levels/stunt/7..30.json
    python3 tools/levels/stunt_levels.py 12 13      # only those levels

The files are the assets: edit a course here, write it again and commit both
(offroad-stunt-tool can still move single pieces of a written file)."""

import os
import sys

from stunt import BIG_JUMP, SMALL_JUMP, Stunt

ASSETS = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "levels", "stunt")
RIGHT, LEFT = 1, -1

LEVELS = {}


def level(number, name):
    def register(lay):
        LEVELS[number] = (name, lay)
        return lay
    return register


@level(7, "Kick and Turn")
def _(s):
    s.road(70, coins=2, kicker=45)
    s.curve(LEFT)
    s.road(40, coins=2)
    s.jump()
    s.road(40, coins=2)
    s.curve(RIGHT)
    s.road(30, coins=1)
    s.finish()


@level(8, "Step Up")
def _(s):
    s.road(50, coins=3)
    s.hop()
    s.road(40, coins=2)
    s.hop()
    s.road(40, coins=2)
    s.curve(RIGHT)
    s.road(30, coins=2)
    s.finish()


@level(9, "Balance Beams")
def _(s):
    s.road(40, coins=2)
    s.plank(30)
    s.road(20, coins=1)
    s.curve(RIGHT)
    s.road(20)
    s.plank(40)
    s.road(30, coins=2)
    s.finish()


@level(10, "Over the Top")
def _(s):
    s.road(70, coins=3)
    s.loop()
    s.road(40, coins=2)
    s.curve(LEFT)
    s.road(40, coins=2)
    s.jump()
    s.road(40, coins=2)
    s.finish()


@level(11, "Hop Scotch")
def _(s):
    s.road(50, coins=2)
    s.hop()
    s.road(30, coins=1)
    s.hop()
    s.road(30, coins=1)
    s.hop()
    s.road(40, coins=2)
    s.curve(LEFT)
    s.road(30, coins=2)
    s.finish()


@level(12, "Big Air Bend")
def _(s):
    s.road(40, coins=2)
    s.curve(RIGHT)
    s.road(150, coins=5)
    s.jump(BIG_JUMP)
    s.road(40, coins=1)
    s.curve(LEFT)
    s.road(30, coins=2)
    s.finish()


@level(13, "Switchback Planks")
def _(s):
    s.road(30, coins=1)
    s.plank(30)
    s.road(20)
    s.curve(RIGHT)
    s.road(20)
    s.plank(30)
    s.road(20)
    s.curve(RIGHT)
    s.road(20)
    s.plank(40)
    s.road(20, coins=1)
    s.curve(LEFT)
    s.road(30, coins=2)
    s.finish()


@level(14, "Kicker Alley")
def _(s):
    s.road(60, coins=1, kicker=35)
    s.road(60, coins=1, kicker=25)
    s.road(60, coins=1, kicker=25)
    s.curve(LEFT)
    s.road(60, coins=1, kicker=30)
    s.finish()


@level(15, "Loop and Leap")
def _(s):
    s.road(60, coins=3)
    s.loop()
    s.road(50, coins=2)
    s.jump()
    s.road(40, coins=2)
    s.curve(RIGHT)
    s.road(30, coins=2)
    s.finish()


@level(16, "Narrow Ridge")
def _(s):
    s.road(40, coins=2)
    s.plank(40, width=0.9, speed=35)
    s.road(20, coins=1)
    s.curve(LEFT)
    s.road(20)
    s.plank(30, width=0.9, speed=35)
    s.road(20)
    s.plank(30, width=0.9, speed=35)
    s.road(30, coins=2)
    s.finish()


@level(17, "Zigzag Ramps")
def _(s):
    s.road(40, coins=2)
    s.jump()
    s.road(30, coins=1)
    s.curve(RIGHT)
    s.road(40, coins=1)
    s.jump()
    s.road(30, coins=1)
    s.curve(LEFT)
    s.road(40, coins=1)
    s.jump()
    s.road(30, coins=2)
    s.finish()


@level(18, "Sky Steps")
def _(s):
    s.road(50, coins=2)
    s.hop()
    s.road(40, coins=1)
    s.curve(RIGHT)
    s.road(40, coins=1)
    s.hop()
    s.road(40, coins=1)
    s.plank(30)
    s.road(30, coins=1)
    s.hop()
    s.road(40, coins=2)
    s.finish()


@level(19, "Long Drop")
def _(s):
    s.road(180, coins=6)
    s.jump(BIG_JUMP)
    s.road(40, coins=1)
    s.curve(LEFT)
    s.road(40, coins=1)
    s.jump()
    s.road(40, coins=2)
    s.finish()


@level(20, "Loop Chain")
def _(s):
    s.road(60, coins=3)
    s.loop()
    s.road(40, coins=2)
    s.loop()
    s.road(40, coins=2)
    s.curve(LEFT)
    s.road(30, coins=2)
    s.finish()


@level(21, "Banked Slalom")
def _(s):
    s.road(40, coins=2)
    s.curve(RIGHT)
    s.road(20, coins=1)
    s.curve(LEFT)
    s.road(40, coins=1, kicker=12)
    s.curve(LEFT)
    s.road(20, coins=1)
    s.curve(RIGHT)
    s.road(30, coins=1)
    s.curve(RIGHT)
    s.road(20, coins=1)
    s.curve(LEFT)
    s.road(30, coins=2)
    s.finish()


@level(22, "Tightrope")
def _(s):
    s.road(40, coins=2)
    s.plank(50)
    s.road(20, coins=1)
    s.plank(40, width=0.9, speed=35)
    s.road(20)
    s.curve(RIGHT)
    s.road(20)
    s.plank(50, width=0.9, speed=35)
    s.road(30, coins=2)
    s.finish()


@level(23, "Stairway")
def _(s):
    s.road(50, coins=2)
    s.hop()
    s.road(30, coins=1)
    s.curve(LEFT)
    s.road(40, coins=1)
    s.hop()
    s.road(30, coins=1)
    s.curve(LEFT)
    s.road(40, coins=1)
    s.hop()
    s.road(30, coins=1)
    s.curve(RIGHT)
    s.road(40, coins=1)
    s.hop()
    s.road(40, coins=2)
    s.finish()


@level(24, "Double Big Air")
def _(s):
    s.road(160, coins=5)
    s.jump(BIG_JUMP)
    s.road(40, coins=1)
    s.curve(RIGHT)
    s.road(150, coins=4)
    s.jump(BIG_JUMP)
    s.road(40, coins=2)
    s.finish()


@level(25, "Loop the Planks")
def _(s):
    s.road(40, coins=2)
    s.plank(30)
    s.road(40, coins=1)
    s.loop()
    s.road(40, coins=2)
    s.plank(40)
    s.road(20)
    s.curve(LEFT)
    s.road(30, coins=1)
    s.jump()
    s.road(40, coins=2)
    s.finish()


@level(26, "The Gauntlet")
def _(s):
    s.road(60, coins=2, kicker=30)
    s.plank(30)
    s.road(40, coins=1)
    s.jump()
    s.road(30, coins=1)
    s.curve(RIGHT)
    s.road(40, coins=1)
    s.hop()
    s.road(40, coins=1)
    s.loop()
    s.road(40, coins=2)
    s.finish()


@level(27, "Skyline")
def _(s):
    s.road(50, coins=2)
    s.hop()
    s.road(30, coins=1)
    s.hop()
    s.road(30, coins=1)
    s.curve(RIGHT)
    s.road(150, coins=4)
    s.jump(BIG_JUMP)
    s.road(40, coins=1)
    s.curve(LEFT)
    s.road(30, coins=2)
    s.finish()


@level(28, "Marathon")
def _(s):
    s.road(60, coins=2, kicker=30)
    s.curve(LEFT)
    s.road(30, coins=1)
    s.plank(40)
    s.road(30, coins=1)
    s.jump()
    s.road(40, coins=1)
    s.curve(RIGHT)
    s.road(40, coins=1)
    s.loop()
    s.road(40, coins=1)
    s.hop()
    s.road(40, coins=1)
    s.curve(RIGHT)
    s.road(30, coins=2)
    s.finish()


@level(29, "Daredevil")
def _(s):
    s.road(170, coins=5)
    s.jump(BIG_JUMP)
    s.road(40, coins=1)
    s.plank(40, width=0.9, speed=35)
    s.road(30, coins=1)
    s.curve(LEFT)
    s.road(40, coins=1)
    s.loop()
    s.road(40, coins=1)
    s.jump()
    s.road(40, coins=2)
    s.finish()


@level(30, "Champion's Run")
def _(s):
    s.road(60, coins=2, kicker=30)
    s.hop()
    s.road(40, coins=1)
    s.plank(40)
    s.road(30, coins=1)
    s.curve(RIGHT)
    s.road(40, coins=1)
    s.loop()
    s.road(150, coins=4)
    s.jump(BIG_JUMP)
    s.road(40, coins=1)
    s.curve(LEFT)
    s.road(30, coins=1)
    s.plank(30, width=0.9, speed=35)
    s.road(30, coins=1)
    s.jump()
    s.road(40, coins=2)
    s.finish()


def main(argv):
    numbers = [int(a) for a in argv] or sorted(LEVELS)
    for n in numbers:
        name, lay = LEVELS[n]
        course = Stunt(name)
        lay(course)
        course.write(os.path.join(ASSETS, f"{n}.json"))
        print(f"stunt/{n}.json: {name}")


if __name__ == "__main__":
    main(sys.argv[1:])
