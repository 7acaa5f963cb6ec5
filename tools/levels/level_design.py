"""Builds career and cargo level files from short hand-written descriptions.

A level is described by its road (corner points, as the game rounds them), the
things that happen along it (a checkpoint 180 m in, a ford at 320 m, ...), its
hills and its weather. This module turns that into the full level file: the
autopilot's route with its slow stretches, every trigger placed on the road
with the road's heading, the scenery kept clear of the road, and the terrain
around it all. Positions along the road are metres from its first point.

The files it writes are the assets; the game never runs this.
"""

import json
import math
import random

CORNER_RADIUS = 22.0  # metres, as the game rounds road corners
ROUTE_STEP = 12.0  # metres between route waypoints


def r2(v):
    return round(v, 2)


def round_corners(points, radius=CORNER_RADIUS):
    """The game's rounding of a road's corners: quadratic curves at each corner."""
    if len(points) < 3:
        return list(points)
    out = [points[0]]
    for i in range(1, len(points) - 1):
        a, p, b = points[i - 1], points[i], points[i + 1]
        d1 = (p[0] - a[0], p[2] - a[2])
        d2 = (b[0] - p[0], b[2] - p[2])
        len1, len2 = math.hypot(*d1), math.hypot(*d2)
        if len1 < 1e-3 or len2 < 1e-3:
            out.append(p)
            continue
        dot = (d1[0] * d2[0] + d1[1] * d2[1]) / (len1 * len2)
        turn = math.acos(max(-1.0, min(1.0, dot)))
        if turn < math.radians(2):
            out.append(p)
            continue
        tangent = min(radius * math.tan(turn / 2), 0.45 * len1, 0.45 * len2)
        start = [p[k] + (a[k] - p[k]) * tangent / len1 for k in range(3)]
        end = [p[k] + (b[k] - p[k]) * tangent / len2 for k in range(3)]
        steps = max(3, math.ceil(2 * tangent / 2))
        for k in range(steps + 1):
            u = k / steps
            out.append([start[j] * (1 - u) ** 2 + p[j] * 2 * u * (1 - u) + end[j] * u * u
                        for j in range(3)])
    out.append(points[-1])
    return out


class Line:
    """A polyline walked by distance: position and heading at s metres."""

    def __init__(self, points):
        self.points = points
        self.s = [0.0]
        for a, b in zip(points, points[1:]):
            self.s.append(self.s[-1] + math.hypot(b[0] - a[0], b[2] - a[2]))
        self.length = self.s[-1]

    def at(self, s):
        s = max(0.0, min(self.length, s))
        for i in range(1, len(self.points)):
            if self.s[i] >= s or i == len(self.points) - 1:
                a, b = self.points[i - 1], self.points[i]
                seg = self.s[i] - self.s[i - 1]
                u = 0 if seg < 1e-9 else (s - self.s[i - 1]) / seg
                x = a[0] + (b[0] - a[0]) * u
                z = a[2] + (b[2] - a[2]) * u
                y = a[1] + (b[1] - a[1]) * u
                yaw = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
                return x, y, z, yaw
        raise AssertionError("unreachable")

    def beside(self, s, lateral):
        """A point `lateral` metres to the right of the road at s (left when negative)."""
        x, _, z, yaw = self.at(s)
        t = math.radians(yaw)
        return x + math.cos(t) * lateral, z - math.sin(t) * lateral

    def distance(self, x, z):
        best = 1e9
        for a, b in zip(self.points, self.points[1:]):
            abx, abz = b[0] - a[0], b[2] - a[2]
            l2 = abx * abx + abz * abz
            t = 0 if l2 < 1e-9 else max(0.0, min(1.0, ((x - a[0]) * abx + (z - a[2]) * abz) / l2))
            best = min(best, math.hypot(x - a[0] - abx * t, z - a[2] - abz * t))
        return best


def natural_height(hills, roughness, x, z):
    """The terrain's height before roads are cut in, as the game computes it."""
    h = 0.0
    for hx, hz, radius, height in hills:
        d2 = ((x - hx) ** 2 + (z - hz) ** 2) / (radius * radius)
        if d2 < 1:
            h += height * (1 - d2) * (1 - d2)
    if roughness > 0:
        h += roughness * 0.5 * (math.sin(x * 0.061 + 0.7) * math.cos(z * 0.047 - 0.3)
                                + 0.5 * math.sin(x * 0.023 - z * 0.031 + 1.1))
    return h


def smooth_grades(points, kink=0.04):
    """Evens out a road's heights until its grade changes by at most `kink` at any corner
    (crests and dips a vehicle takes in its stride); the ends stay where they are."""
    for _ in range(400):
        worst = 0.0
        for i in range(1, len(points) - 1):
            a, p, b = points[i - 1], points[i], points[i + 1]
            run1 = math.hypot(p[0] - a[0], p[2] - a[2])
            run2 = math.hypot(b[0] - p[0], b[2] - p[2])
            change = abs((b[1] - p[1]) / run2 - (p[1] - a[1]) / run1)
            worst = max(worst, change)
            if change > kink:
                straight = a[1] + (b[1] - a[1]) * run1 / (run1 + run2)
                p[1] += 0.5 * (straight - p[1])
        if worst <= kink:
            return
    raise AssertionError(f"road heights do not settle: {points}")


PALETTE = {
    "stone": [0.62, 0.6, 0.56],
    "timber": [0.55, 0.4, 0.26],
    "concrete": [0.62, 0.64, 0.68],
    "brick": [0.66, 0.42, 0.34],
    "white": [0.85, 0.83, 0.78],
    "steel": [0.55, 0.57, 0.6],
    "lake": [0.36, 0.5, 0.6],
    "river": [0.32, 0.46, 0.55],
}


class Level:
    """One level being built. Features are added in road order by the level's description."""

    def __init__(self, d):
        self.d = d
        self.mode = d["mode"]
        self.cargo = d.get("trolley") is not None
        self.width = d.get("width", 9 if self.cargo else 8)
        self.rough = d.get("roughness", 0.5)
        self.hills = [tuple(h) for h in d.get("hills", [])]
        self.hollows = []  # dug by rivers, lakes and gorges
        self.props, self.triggers, self.bumps = [], [], []
        self.slow = []  # (from s, to s, km/h)
        self.clear = []  # (x, z, radius) kept free of scenery
        self.rng = random.Random(d["seed"])
        self.build_roads()

    # --- roads -------------------------------------------------------------
    def legs_from_path(self):
        """A road given as [length, turn after it] steps from the start, heading +Z.

        A step [length, 0, "bridge"] is a straight bridge leg; the steps either
        side of it end and start straight, since legs meet without a curve.
        """
        x, z, heading = 0.0, -15.0, 0.0
        legs, current = [], [[x, z]]
        surface = self.d.get("surface")
        for step in self.d["path"]:
            length, turn = step[0], step[1]
            bridge = len(step) > 2 and step[2] == "bridge"
            t = math.radians(heading)
            nx, nz = x + math.sin(t) * length, z + math.cos(t) * length
            if bridge:
                assert turn == 0, f"{self.d['name']}: a bridge leg turns"
                legs.append({"points": current})
                legs.append({"points": [[x, z], [r2(nx), r2(nz)]], "bridge": True,
                             "surface": "asphalt"})
                current = [[r2(nx), r2(nz)]]
            else:
                current.append([r2(nx), r2(nz)])
            x, z, heading = nx, nz, heading + turn
        legs.append({"points": current})
        for leg in legs:
            leg.setdefault("surface", surface)
        return [leg for leg in legs if len(leg["points"]) > 1]

    def build_roads(self):
        """The road is one chain of legs; a leg may be a bridge (kept straight)."""
        legs = self.legs_from_path()
        self.roads = []
        chain = []
        for leg in legs:
            pts = [self.with_height(p) for p in leg["points"]]
            if chain and chain[-1] is not None:
                pts[0] = chain[-1]
            if not leg.get("bridge"):
                smooth_grades(pts)
            road = {"points": [[r2(p[0]), r2(p[1]), r2(p[2])] for p in pts],
                    "width": leg.get("width", self.width)}
            surface = leg.get("surface", self.d.get("surface"))
            if surface and surface != "dirt":
                road["surface"] = surface
            if leg.get("bridge"):
                road["bridge"] = True
            self.roads.append(road)
            chain.append(pts[-1])
        line = []
        for road in self.roads:
            rounded = round_corners(road["points"]) if not road.get("bridge") else road["points"]
            line.extend(rounded if not line else rounded[1:])
        self.line = Line(line)
        self.bridge_spans = []
        s = 0.0
        for road in self.roads:
            part = Line(round_corners(road["points"]) if not road.get("bridge") else road["points"])
            if road.get("bridge"):
                self.bridge_spans.append((s, s + part.length))
            s += part.length

    def with_height(self, p):
        """A corner point with the road's height there: `roadFollow` (0.8 unless the level
        says) of the hills' height, cutting through their tops; never below the base."""
        x, z = p
        return [x, max(0.0, natural_height(self.hills, 0, x, z)) * self.d.get("roadFollow", 0.8), z]

    def yaw(self, s):
        return r2(self.line.at(s)[3])

    def pos(self, s, lateral=0.0, y=0.0):
        x, z = self.line.beside(s, lateral)
        return [r2(x), y, r2(z)]

    # --- triggers and props --------------------------------------------------
    def trigger(self, kind, s, size=None, lateral=0.0, **extra):
        t = {"kind": kind, "position": self.pos(s, lateral)}
        if size:
            t["size"] = size
        if kind not in ("Coins", "Magnet") or extra.get("turn"):
            t["yaw"] = self.yaw(s)
        extra.pop("turn", None)
        t.update(extra)
        self.triggers.append(t)
        return t

    def prop(self, kind, position, size=None, yaw=None, color=None, **extra):
        p = {"kind": kind, "position": position}
        if size:
            p["size"] = [r2(v) for v in size]
        if yaw is not None:
            p["yaw"] = r2((yaw + 180) % 360 - 180)
        if color:
            p["color"] = color
        p.update(extra)
        self.props.append(p)
        self.clear.append((position[0], position[2], max(size[0], size[2]) / 2 + 2 if size else 3))
        return p

    def coins(self, s, count=3, step=8.0, lateral=0.0):
        for i in range(count):
            self.trigger("Coins", s + i * step, lateral=lateral)

    def coin_field(self, s, count=8, step=12.0, spread=11.0):
        """Coins off the road, zig-zagging either side: the magnet's harvest."""
        for i in range(count):
            side = spread if i % 2 == 0 else -spread
            self.trigger("Coins", s + i * step, lateral=side + self.rng.uniform(-1.5, 1.5))

    def magnet(self, s):
        self.trigger("Magnet", s, turn=True)

    def checkpoint(self, s):
        self.trigger("CheckPoint", s)

    def cctv(self, s):
        self.trigger("CCTV", s, size=[self.width + 1, 4, 4])

    def mud(self, s, length=12, speed=None):
        self.trigger("MudPatch", s, size=[self.width + 1, 1.5, length])
        self.slow_zone(s - length / 2 - 12, s + length / 2, speed or (18 if self.cargo else 30))

    def slow_zone(self, s0, s1, speed):
        self.slow.append((s0, s1, speed))

    def barrier(self, s, speed=None):
        """A boom at s + 11 that opens as the vehicle enters the volume 22 m before it."""
        self.trigger("Barrier", s, size=[self.width, 4, 22])
        self.slow_zone(s - 24, s + 12, speed or (20 if self.cargo else 30))
        for side in (-1, 1):
            x, z = self.line.beside(s + 11, side * (self.width / 2 + 5.5))
            self.prop("fence", [r2(x), 0, r2(z)], [10, 1.2, 0.2], self.yaw(s + 11))

    def level_crossing(self, s, speed=None):
        """A barrier in front of a railway line that crosses the road (rails set into it)."""
        self.barrier(s, speed)
        for offset in (-0.7, 0.7):
            x, z = self.line.beside(s + 16, 0)
            yaw = math.radians(self.yaw(s + 16))
            x += math.sin(yaw) * offset
            z += math.cos(yaw) * offset
            self.prop("box", [r2(x), -0.08, r2(z)], [60, 0.12, 0.12], self.yaw(s + 16),
                      PALETTE["steel"])

    def bumps_at(self, ss, speed=30):
        for s in ss:
            self.bumps.append({"position": self.pos(s), "yaw": self.yaw(s), "width": self.width})
        self.slow_zone(min(ss) - 14, max(ss) + 4, speed)

    def landslide(self, s, side=-1, count=8, size=1.8, hill=24):
        """Boulders up the slope on one side that come down as the vehicle passes s."""
        stones = []
        for i in range(count):
            along = s - 24 + i * 5.5
            lateral = side * (9 + (i % 3) * 5)
            x, z = self.line.beside(along, lateral)
            stones.append([r2(x), 0.2, r2(z)])
        self.trigger("Stone", s, size=[self.width + 1, 4, 4], stones=stones, stoneSize=size)
        hx, hz = self.line.beside(s - 8, side * 55)
        self.hills.append((r2(hx), r2(hz), 48, hill))
        for st in stones:
            self.clear.append((st[0], st[2], 12))

    def ford(self, s, length=14, speed=None, banks=True, span=420):
        """A shallow river across the road: splashes and slows; the river runs off both ways."""
        self.trigger("RoadWater", s, size=[self.width + 1, 1.5, length])
        x, z, yaw, span = self.crossing(s, span / 2)
        self.prop("water", [r2(x), 0.3, r2(z)], [span, 0, length + 8], yaw, PALETTE["river"])
        self.river_bed(x, z, yaw, span, radius=length * 2 + 6, depth=-3.6)
        if banks:
            self.trigger("MudPatch", s - length / 2 - 5, size=[self.width + 1, 1.5, 8])
            self.trigger("MudPatch", s + length / 2 + 5, size=[self.width + 1, 1.5, 8])
        self.slow_zone(s - length / 2 - 26, s + length / 2 + 10, speed or (18 if self.cargo else 28))

    def span_across(self, s, reach, keep=45):
        """How far a river or gorge crossing the road at s can run to each side (left, right)
        before it would come within `keep` metres of another stretch of the road."""
        x, _, z, yaw = self.line.at(s)
        t = math.radians(yaw)
        far = [p for p, ps in zip(self.line.points, self.line.s) if abs(ps - s) > keep + 40]
        extents = []
        for side in (-1, 1):
            d = 10.0
            while d < reach and not any(
                    math.hypot(x + math.cos(t) * side * d - p[0], z - math.sin(t) * side * d - p[2])
                    < keep for p in far):
                d += 10
            extents.append(d - 10)
        return extents

    def crossing(self, s, reach):
        """Middle, heading and length of a strip across the road at s, kept off the rest of it."""
        left, right = self.span_across(s, reach)
        x, _, z, yaw = self.line.at(s)
        t = math.radians(yaw)
        shift = (right - left) / 2
        return x + math.cos(t) * shift, z - math.sin(t) * shift, yaw, left + right

    def river_bed(self, x, z, yaw, span, radius, depth):
        t = math.radians(yaw)
        across = (math.cos(t), -math.sin(t))
        n = max(2, int(span / (radius * 0.9)) + 1)
        for i in range(n):
            off = -span / 2 + i * span / (n - 1)
            self.hollows.append((r2(x + across[0] * off), r2(z + across[1] * off), r2(radius),
                                 depth))
            self.clear.append((x + across[0] * off, z + across[1] * off, radius))

    def lake(self, s, lateral=42, size=30, deep=True):
        """Deep water beside the road: driving in loses the level."""
        x, z = self.line.beside(s, lateral)
        self.hollows.append((r2(x), r2(z), size + 2, -7))
        self.prop("water", [r2(x), 4.6, r2(z)], [size + 16, 0, size + 16], None, PALETTE["lake"])
        if deep:
            self.trigger("Water", s, size=[size, 7, size], lateral=lateral, turn=False)
            self.triggers[-1].pop("yaw", None)
        self.clear.append((x, z, size + 10))

    def gorge(self, span, depth=-16, water=True):
        """A gorge under the bridge leg `span` (its index among the bridges): falling in puts you back."""
        s0, s1 = self.bridge_spans[span]
        s = (s0 + s1) / 2
        width = s1 - s0 - 20
        x, z, yaw, length = self.crossing(s, 230)
        self.river_bed(x, z, yaw, length + 30, radius=width / 2 + 4, depth=depth)
        if water:
            self.prop("water", [r2(x), 0.4, r2(z)], [length + 30, 0, width - 10], yaw,
                      PALETTE["river"])
        reset = {"kind": "ResetPos", "position": [r2(x), -1, r2(z)], "size": [length, 3, r2(width)],
                 "yaw": r2(yaw)}
        self.triggers.append(reset)

    def village(self, s0, s1, spacing=24, colors=("white", "brick", "stone")):
        s = s0
        i = 0
        while s <= s1:
            for side in (-1, 1):
                x, z = self.line.beside(s, side * (self.width / 2 + 10))
                yaw = self.yaw(s) + (90 if side < 0 else -90)
                size = [8, 4.5 + (i % 3) * 0.8, 9]
                self.prop("building", [r2(x), 0, r2(z)], size, yaw,
                          PALETTE[colors[(i + (side > 0)) % len(colors)]])
                i += 1
            s += spacing

    def roadworks(self, s0, s1, side=1):
        """Cones narrowing one lane (hurdles), with a warning sign before them."""
        s = s0
        while s <= s1:
            self.prop("cone", self.pos(s, side * (self.width / 2 - 0.7)))
            s += 4
        self.prop("arrow", self.pos(s0 - 5, side * (self.width / 2 + 0.6)), None,
                  self.yaw(s0) - side * 70)

    def field_fences(self, s0, s1, lateral=9):
        s = s0
        while s + 10 <= s1:
            for side in (-1, 1):
                x, z = self.line.beside(s + 5, side * lateral)
                self.prop("fence", [r2(x), 0, r2(z)], [10, 1.2, 0.2], self.yaw(s + 5) + 90,
                          PALETTE["timber"])
            s += 11

    def forest(self, s0, s1, density=1.0, near=7):
        """Trees close on both sides of the road from s0 to s1."""
        s = s0
        while s <= s1:
            for side in (-1, 1):
                for depth in (0, 9, 20):
                    lateral = side * (self.width / 2 + near + depth + self.rng.uniform(0, 7))
                    x, z = self.line.beside(s + self.rng.uniform(-3, 3), lateral)
                    if self.line.distance(x, z) > self.width / 2 + near - 1:
                        self.tree(x, z)
            s += 8 / density

    def tree(self, x, z):
        h = self.rng.uniform(5.5, 10.3)
        w = h * self.rng.uniform(0.36, 0.42)
        p = {"kind": "tree", "position": [r2(x), 0, r2(z)], "size": [r2(w), r2(h), r2(w)],
             "yaw": r2(self.rng.uniform(0, 360))}
        self.props.append(p)

    def delivery(self, s):
        """The delivery spot at s: a fenced straight lane, slow approach, a shed behind."""
        self.trigger("AttachTrolly", s, size=[6, 4, 3])
        if self.triggers[-1]["yaw"] == 0:
            self.triggers[-1].pop("yaw")
        for side in (-1, 1):
            x, z = self.line.beside(s - 16, side * 1.8)
            self.prop("fence", [r2(x), 0, r2(z)], [34, 1.2, 0.3], self.yaw(s) + 90)
        x, z = self.line.beside(s + 16, 0)
        self.prop("building", [r2(x), 0, r2(z)], [16, 6, 8], self.yaw(s), PALETTE["concrete"])
        self.slow_zone(s - 40, s + 10, 10)
        self.goal = s + 6

    def finish(self, s):
        self.trigger("Finish", s)
        self.goal = s + 20

    # --- route, scenery, terrain ----------------------------------------------
    def route(self):
        cruise = self.d.get("cruise", 35 if self.cargo else 50)
        points = []
        s = 12.0
        while s < self.goal:
            points.append(s)
            s += ROUTE_STEP
        points.append(self.goal)
        out = []
        for s in points:
            w = {"position": self.pos(s)}
            speed = min([v for a, b, v in self.slow if a <= s <= b] or [None], key=lambda v: v or 999)
            if speed:
                w["speed"] = speed
            out.append(w)
        return {"cruiseSpeed": cruise, "waypoints": out}

    def bounds(self):
        xs = [p[0] for p in self.line.points]
        zs = [p[2] for p in self.line.points]
        return [min(xs) - 170, min(zs) - 50], [max(xs) + 170, max(zs) + 50]

    def scenery(self):
        lo, hi = self.bounds()
        trees = self.d.get("trees", 90)
        rocks = self.d.get("rocks", 40)
        placed = 0
        tries = 0
        while placed < trees + rocks and tries < 20000:
            tries += 1
            if placed % 2:
                # Every other one near the road, where the driver sees it go by.
                x, z = self.line.beside(self.rng.uniform(0, self.line.length),
                                        self.rng.choice((-1, 1)) * self.rng.uniform(14, 45))
            else:
                x = self.rng.uniform(lo[0] + 10, hi[0] - 10)
                z = self.rng.uniform(lo[1] + 10, hi[1] - 10)
            if self.line.distance(x, z) < self.width / 2 + 9:
                continue
            if any(math.hypot(x - cx, z - cz) < r for cx, cz, r in self.clear):
                continue
            if placed < trees:
                self.tree(x, z)
            else:
                w = self.rng.uniform(1.8, 3.4)
                self.props.append({"kind": "rock", "position": [r2(x), 0, r2(z)],
                                   "size": [r2(w), r2(w * 0.69), r2(w)],
                                   "yaw": r2(self.rng.uniform(0, 360))})
            placed += 1

    def terrain(self):
        lo, hi = self.bounds()
        cells = (hi[0] - lo[0]) * (hi[1] - lo[1])
        hills = [{"position": [h[0], 0, h[1]], "radius": h[2], "height": h[3]}
                 for h in self.hills + self.hollows]
        return {"min": [r2(v) for v in lo], "max": [r2(v) for v in hi],
                "cellSize": 3 if cells > 250000 else 2.5, "height": 0,
                "roughness": self.rough, "hills": hills}

    def check(self):
        """Refuses roads too steep to drive and features placed off the road's length."""
        for road in self.roads:
            pts = road["points"]
            for a, b in zip(pts, pts[1:]):
                run = math.hypot(b[0] - a[0], b[2] - a[2])
                grade = abs(b[1] - a[1]) / max(run, 1e-6)
                assert grade < 0.09, f"{self.d['name']}: grade {grade:.2f} from {a} to {b}"
        assert self.goal <= self.line.length + 1e-6, f"{self.d['name']}: goal beyond the road"

    def file(self):
        d = self.d
        for step in d["features"]:
            name, *args = step
            kwargs = args.pop() if args and isinstance(args[-1], dict) else {}
            # Negative distances count back from the road's end.
            args = [self.line.length + a if isinstance(a, (int, float)) and a < 0 else a
                    for a in args]
            if args and isinstance(args[0], (int, float)) and name not in ("gorge",):
                assert 0 < args[0] < self.line.length, f"{d['name']}: {name} at {args[0]} is off " \
                    f"the road ({self.line.length:.0f} m)"
            getattr(self, name)(*args, **kwargs)
        self.check()
        self.scenery()
        level = {
            "name": d["name"],
            "objective": d["objective"],
            "time": {"minutes": d["time"][0], "seconds": d["time"][1]},
            "weather": {"rain": "rain" in d["weather"], "wind": "wind" in d["weather"],
                        "thunder": "thunder" in d["weather"]},
            "trolley": {"enabled": self.cargo, "load": d.get("trolley") or "None"},
            "spawn": {"position": [0, 1.25, 0], "yaw": 0},
            "route": self.route(),
            "roads": self.roads,
            "props": self.props,
            "triggers": self.triggers,
            "speedBumps": self.bumps,
            "terrain": self.terrain(),
        }
        return level


def compact(value):
    """One line, spaced as the level files are: { "kind": "tree", "position": [1, 0, 2] }."""
    if isinstance(value, dict):
        if not value:
            return "{}"
        return "{ " + ", ".join(json.dumps(k) + ": " + compact(v) for k, v in value.items()) + " }"
    if isinstance(value, list):
        return "[" + ", ".join(compact(v) for v in value) + "]"
    return json.dumps(value)


def dump(value, indent=0):
    """JSON laid out as the level files are: short things on one line, lists one entry a line."""
    pad = "  " * indent
    flat = compact(value)
    if len(flat) + len(pad) <= 100 or not isinstance(value, (dict, list)) or not value:
        return flat
    inner = "  " * (indent + 1)
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + dump(v, indent + 1) for v in value) + "\n" + pad + "]"
    return "{\n" + ",\n".join(inner + json.dumps(k) + ": " + dump(v, indent + 1)
                              for k, v in value.items()) + "\n" + pad + "}"
