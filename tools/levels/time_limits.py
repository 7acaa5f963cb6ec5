"""Time limits of levels 7..30. The game takes every mode's limit from the career level of
the same number, so each one leaves time for both the career and the cargo level of that
number: the slowest of four measured drives (the autopilot and the late-reacting keyboard
driver of the level tests, in career and in cargo, with vehicle 1) with a margin that
narrows from half as much again at level 7 to a fifth at level 30, and never under 15 s.
Measure the drives again when a level or the vehicles change (the level tests print them).
"""

import math

# Seconds: career autopilot, cargo autopilot, career keys, cargo keys.
DRIVES = {
    7: (47, 68, 52, 78),
    8: (55, 76, 60, 88),
    9: (58, 78, 64, 89),
    10: (53, 67, 58, 77),
    11: (59, 77, 65, 94),
    12: (63, 71, 69, 80),
    13: (71, 82, 78, 99),
    14: (74, 75, 88, 85),
    15: (69, 80, 76, 92),
    16: (70, 89, 77, 103),
    17: (68, 83, 74, 95),
    18: (63, 83, 69, 95),
    19: (69, 85, 76, 97),
    20: (68, 86, 74, 100),
    21: (71, 92, 84, 104),
    22: (72, 85, 79, 104),
    23: (76, 97, 84, 110),
    24: (79, 89, 86, 103),
    25: (78, 92, 86, 109),
    26: (72, 96, 83, 110),
    27: (82, 94, 90, 114),
    28: (81, 106, 89, 122),
    29: (80, 105, 88, 120),
    30: (93, 116, 102, 131),
}


def limit(number):
    """(minutes, seconds) for level `number`."""
    slowest = max(DRIVES[number])
    margin = 1.5 - (number - 7) * 0.28 / 23
    seconds = max(math.ceil(slowest * margin / 5) * 5, math.ceil((slowest + 15) / 5) * 5)
    return seconds // 60, seconds % 60


LIMITS = {n: limit(n) for n in DRIVES}
