"""A stunt course laid piece by piece, like a toy track: the builder keeps
where the way has got to (position, height and heading) and each call lays
one element there (a road, a kick, a jump, a hop up to a platform, a plank,
a banked curve, the loop) with the line a fair driver takes through it. The
elements and their speeds are the ones the first six levels proved for
every vehicle; `check()` refuses a course that runs into itself."""

import json
import math

# Piece sizes at scale 1 (content::stunt::PieceSizes).
ROAD_WIDTH = 8
JUMP_LENGTH = 16
JUMP_HEIGHT = 3
LANDING_LENGTH = 24
PLANK_WIDTH = 3.4
CURVE_RADIUS = 18
LOOP_RADIUS = 20
LOOP_RISE = 5.5
LOOP_LEAD = 4
PILLAR_HEIGHT = 12

# The two jumps every vehicle clears: (scale, gap from lip to landing, km/h).
SMALL_JUMP = (1.0, 14, 55)
BIG_JUMP = (1.4, 28, 82)
HOP_GAP = 12  # metres from a hop's lip to the platform


def num(v):
    v = round(float(v), 2)
    return int(v) if v == int(v) else v


def norm(yaw):
    yaw = (yaw + 180) % 360 - 180
    return 180 if yaw == -180 else yaw


class Stunt:
    def __init__(self, name):
        self.name = name
        self.p = [0.0, 0.0, 20.0]  # the start pad ends at z = 20
        self.h = 0  # heading, degrees: 0 faces +Z, 90 faces +X
        self.pieces = {}  # template -> [(position, rotation, scale)]
        self.route = []
        self.footprint = []  # (x, y, z, half width, element, hangs) along the way
        self.element = 0
        self.waypoint(self.p, 50)
        for x in (-5.2, 5.2):
            for z in (-6, 0, 6, 12):
                self.add("Cone", [x, 0, z])
        for x in (-4.2, 4.2):
            self.add("Barrel", [x, 0, -8])

    # --- Geometry ---

    def fwd(self, d, h=None):
        a = math.radians(self.h if h is None else h)
        return [math.sin(a) * d, 0, math.cos(a) * d]

    def right(self, d, h=None):
        a = math.radians(self.h if h is None else h)
        return [math.cos(a) * d, 0, -math.sin(a) * d]

    def at(self, ahead=0, side=0, up=0, base=None):
        base = self.p if base is None else base
        f, r = self.fwd(ahead), self.right(side)
        return [base[0] + f[0] + r[0], base[1] + up, base[2] + f[2] + r[2]]

    def add(self, template, position, yaw=None, scale=(1, 1, 1)):
        yaw = self.h if yaw is None else yaw
        self.pieces.setdefault(template, []).append(
            ([num(v) for v in position], [0, num(norm(yaw)), 0], [num(s) for s in scale]))

    def waypoint(self, position, speed, radius=None):
        w = {"position": [num(v) for v in position], "speed": speed}
        if radius:
            w["radius"] = radius
        self.route.append(w)

    def lay(self, length, half, hangs=False, step=2.0):
        """Marks the way ahead as taken, for check()."""
        n = max(1, int(length / step))
        for i in range(n + 1):
            q = self.at(length * i / n)
            self.footprint.append((q[0], q[1], q[2], half, self.element, hangs))

    def move(self, ahead, up=0):
        self.p = self.at(ahead, up=up)

    # --- Elements ---

    def road(self, length, speed=50, coins=0, width=1.0, kicker=None):
        """A straight; `coins` spread along its middle; `kicker`: metres from
        its start to a kicker ramp on it (driven at 45 km/h)."""
        self.element += 1
        self.add("RoadStraight", self.p, scale=(width, 1, length / 10))
        self.lay(length, ROAD_WIDTH * width / 2)
        for i in range(coins):
            self.add("StuntCoin", self.at(length * (i + 1) / (coins + 1)))
        if kicker is not None:
            self.add("KickerRamp", self.at(kicker))
            self.waypoint(self.at(kicker - 10), 45)
            self.waypoint(self.at(kicker + 20), 45)
        self.move(length)
        self.waypoint(self.p, speed)

    def jump(self, kind=SMALL_JUMP):
        """A jump ramp, the gap and a landing ramp: the way on is 3 m a scale lower."""
        scale, gap, speed = kind
        self.element += 1
        self.route[-1]["speed"] = speed
        landed = 60 if kind == BIG_JUMP else 55
        self.add("JumpRamp", self.p, scale=(1, scale, scale))
        lip = JUMP_LENGTH * scale
        for side in (-3.2, 3.2):
            self.add("Pillar", self.at(lip - 2, side))
        self.lay(lip, ROAD_WIDTH / 2)
        self.footprint.append((*self.at(lip - 2), ROAD_WIDTH / 2, self.element, True))
        self.move(lip)
        self.lay(gap, ROAD_WIDTH / 2 + 1)
        self.move(gap, up=-JUMP_HEIGHT * scale)
        self.add("LandingRamp", self.p, scale=(1, scale, scale))
        self.lay(LANDING_LENGTH * scale, ROAD_WIDTH / 2)
        self.move(LANDING_LENGTH * scale)
        self.waypoint(self.p, landed)

    def hop(self):
        """A small jump ramp up onto a platform 3 m higher, driven at 55 km/h."""
        self.element += 1
        self.route[-1]["speed"] = 55
        self.add("JumpRamp", self.p)
        for side in (-3.2, 3.2):
            self.add("Pillar", self.at(JUMP_LENGTH - 2, side))
        self.lay(JUMP_LENGTH, ROAD_WIDTH / 2)
        self.footprint.append((*self.at(JUMP_LENGTH - 2), ROAD_WIDTH / 2, self.element, True))
        self.move(JUMP_LENGTH)
        self.lay(HOP_GAP, ROAD_WIDTH / 2 + 1)
        self.move(HOP_GAP, up=JUMP_HEIGHT)

    def plank(self, length, width=1.0, speed=40):
        self.element += 1
        self.back_up(6, speed)
        self.add("Plank", self.p, scale=(width, 1, length / 10))
        self.lay(length, PLANK_WIDTH * width / 2)
        self.move(length)
        self.waypoint(self.p, speed)

    def curve(self, turn, speed=50):
        """A banked quarter turn, `turn` +1 to the right or -1 to the left."""
        self.element += 1
        self.add("BankedCurveRight" if turn > 0 else "BankedCurveLeft", self.p)
        for a in (22.5, 45, 67.5, 90):
            r = math.radians(a)
            q = self.at(CURVE_RADIUS * math.sin(r), turn * CURVE_RADIUS * (1 - math.cos(r)))
            self.footprint.append((q[0], q[1], q[2], 5, self.element, False))
            if a < 90:
                self.waypoint(q, speed)
        self.p = self.at(CURVE_RADIUS, turn * CURVE_RADIUS)
        self.h = norm(self.h + 90 * turn)

    def loop(self):
        """The loop: a full turn to the right that comes out 5.5 m higher, right
        above its way in. Lay 30 m of straight before and after it."""
        self.element += 1
        self.back_up(8, 45)
        self.add("Loop", self.p)
        start = list(self.p)
        for i in range(1, 12):
            a = math.radians(30 * i)
            ahead = LOOP_LEAD + LOOP_RADIUS * math.sin(a)
            side = LOOP_RADIUS * (1 - math.cos(a))
            q = self.at(ahead, side, LOOP_RISE * i / 12, base=start)
            self.waypoint(q, 50)
            self.footprint.append((q[0], q[1], q[2], 5, self.element, False))
        self.move(2 * LOOP_LEAD, up=LOOP_RISE)
        self.waypoint(self.at(4), 45)

    def back_up(self, metres, speed):
        """The last waypoint (where the way has got to) moves `metres` back
        and sets the pace of what comes."""
        last = self.route[-1]
        assert last["position"] == [num(v) for v in self.p], "an element must follow a road"
        last["position"] = [num(v) for v in self.at(-metres)]
        last["speed"] = speed

    def finish(self, length=20, coins=2):
        self.road(length, coins=coins)
        end = self.at(2)
        self.waypoint(self.at(14), 50)
        for side in (-7, 7):
            for ahead in (6, 14, 22):
                self.add("Barrel", self.at(ahead, side))
        self.end = (end, self.h)

    # --- Checks and the file ---

    def check(self):
        """The way never passes through itself: two parts of different
        elements stand apart, or one well above the other (pillars hang
        12 m below a lip)."""
        fp = self.footprint
        for i, a in enumerate(fp):
            for b in fp[i + 1:]:
                if abs(a[4] - b[4]) <= 1:
                    continue
                if math.hypot(a[0] - b[0], a[2] - b[2]) > a[3] + b[3] + 1.5:
                    continue
                hi, lo = (a, b) if a[1] > b[1] else (b, a)
                clearance = PILLAR_HEIGHT + 1 if hi[5] else 4.5
                if hi[1] - lo[1] < clearance:
                    raise SystemExit(f"{self.name}: the way runs into itself near "
                                     f"({lo[0]:.0f}, {lo[1]:.1f}, {lo[2]:.0f})")

    def write(self, path):
        self.check()
        order = ["Cone", "Barrel", "RoadStraight", "KickerRamp", "StuntCoin", "JumpRamp",
                 "Pillar", "LandingRamp", "Plank", "BankedCurveLeft", "BankedCurveRight", "Loop"]
        end, yaw = self.end
        lines = ["{", f'    "name": {json.dumps(self.name)},',
                 '    "start": {"position": [0, 0, 0], "rotation": [0, 0, 0]},',
                 f'    "end": {{"position": {json.dumps([num(v) for v in end])}, '
                 f'"rotation": [0, {num(norm(yaw))}, 0]}},',
                 '    "objects": [']
        entries = []
        for template in order:
            if template not in self.pieces:
                continue
            items = self.pieces[template]
            entries.append("\n".join([
                "        {",
                f'            "template": "{template}",',
                '            "positions": ' + json.dumps([i[0] for i in items]) + ",",
                '            "rotations": ' + json.dumps([i[1] for i in items]) + ",",
                '            "scales": ' + json.dumps([i[2] for i in items]),
                "        }"]))
        lines.append(",\n".join(entries))
        lines.append("    ],")
        lines.append('    "route": [')
        lines.append(",\n".join("        " + json.dumps(w) for w in self.route))
        lines.append("    ]")
        lines.append("}")
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
