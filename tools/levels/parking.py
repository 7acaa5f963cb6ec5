"""The building blocks of a parking level: lanes walled by cones, parked
cars, bays, gates, decks on ramps and the scenery around them. A level
script (parking_levels.py) places them by hand; this module turns them into
the fields of a level file and the route a fair driver takes."""

import math

from levelkit import distance_to_line, resample, round_corners, seeded, side, write_level

BAY_WIDTH = 3.4
BAY_LENGTH = 6.0
KEY_ORDER = ["name", "objective", "time", "weather", "trolley", "spawn", "route", "roads",
             "props", "triggers", "speedBumps", "tutorial", "terrain"]


class Parking:
    def __init__(self, number, name, objective, rain=False, wind=False, thunder=False,
                 cruise=12):
        self.number = number
        self.level = {
            "name": name,
            "objective": objective,
            "time": {"minutes": 2, "seconds": 0},
            "weather": {"rain": rain, "wind": wind, "thunder": thunder},
            "trolley": {"enabled": False, "load": "None"},
            "spawn": {"position": [0, 1.25, 0], "yaw": 0},
            "route": {"cruiseSpeed": cruise, "waypoints": []},
            "roads": [],
            "props": [],
            "triggers": [],
            "speedBumps": [],
        }
        self.hills = []
        self.cell = 4  # metres between the terrain's samples
        self.lines = []  # every road's line, kept clear of scenery
        self.points = []  # everything placed, for the terrain's extent
        self.areas = []  # (middle, size, yaw) of buildings, blocks and water

    # --- Roads and the drive ---

    def road(self, points, width=7, surface="asphalt"):
        self.level["roads"].append({"points": [list(p) for p in points], "width": width,
                                    "surface": surface})
        self.lines.append((round_corners(points), width))
        self.points += points

    def deck(self, points, width=11, surface="asphalt"):
        """A raised deck on piers with rails (a bridge road): ramps up where
        the heights of its points rise."""
        self.road(points, width, surface)
        self.level["roads"][-1]["bridge"] = True

    def drive(self, points, step=8, speed=None, skip_before=1.0):
        """Waypoints every `step` metres along the rounded line through `points`."""
        for p, _ in resample(round_corners(points), step):
            if p[2] < skip_before and abs(p[0]) < 1e-6 and not self.waypoints:
                continue
            self.waypoint([p[0], 0, p[2]], speed)

    def straight(self, zs, x=0):
        """Waypoints at these distances up a straight drive along +Z (ramps
        need one at their foot and one at their top)."""
        for z in zs:
            self.waypoint([x, 0, z])

    def waypoint(self, p, speed=None, radius=None):
        """A waypoint `p[1]` metres above the ground (on a deck: its height)."""
        w = {"position": [p[0], p[1], p[2]]}
        if speed:
            w["speed"] = speed
        if radius:
            w["radius"] = radius
        self.waypoints.append(w)

    @property
    def waypoints(self):
        return self.level["route"]["waypoints"]

    # --- Things on the way ---

    def prop(self, kind, position, size=None, yaw=None, color=None, hurdle=None):
        p = {"kind": kind, "position": [position[0], position[1], position[2]]}
        if size is not None:
            p["size"] = list(size)
        if yaw:
            p["yaw"] = round(yaw, 1)
        if color is not None:
            p["color"] = list(color)
        if hurdle is not None:
            p["hurdle"] = hurdle
        self.level["props"].append(p)
        self.points.append(position)
        if kind in ("building", "box", "water") and size is not None:
            self.areas.append((position, size, yaw or 0))

    def trigger(self, kind, position, size=None, yaw=None, **extra):
        t = {"kind": kind, "position": list(position)}
        if size is not None:
            t["size"] = list(size)
        if yaw:
            t["yaw"] = round(yaw, 1)
        t.update(extra)
        self.level["triggers"].append(t)

    def cones_along(self, points, offset, spacing=3.0, start=0.0, end=None, kind="cone",
                    height=0, sides=(-1, 1)):
        """Cones (or drums) on both sides of the rounded line through `points`."""
        samples = resample(round_corners(points), spacing)
        for i, (p, yaw) in enumerate(samples):
            s = i * spacing
            if s < start or (end is not None and s > end):
                continue
            for sign in sides:
                q = side(p, yaw, sign * offset)
                q[1] = height
                self.prop(kind, q, hurdle=True if kind == "barrel" else None)

    def gate(self, centre, yaw, gap, kind="cone", height=0):
        """Two cones `gap` metres apart across a heading."""
        for sign in (-1, 1):
            q = side(centre, yaw, sign * gap / 2)
            q[1] = height
            self.prop(kind, q, hurdle=True if kind == "barrel" else None)

    def parked(self, position, yaw, height=0, with_bay=True):
        if with_bay:
            self.prop("bay", [position[0], height, position[2]], [BAY_WIDTH, 0, BAY_LENGTH], yaw)
        self.prop("parkedCar", [position[0], height, position[2]], yaw=yaw)

    def row(self, first, yaw, count, free=(), car_yaw=None, height=0, step=BAY_WIDTH):
        """A row of bays side by side, cars in all but the `free` ones;
        bays face `yaw`, the row runs to their right."""
        for i in range(count):
            p = side(first, yaw, i * step)
            if i in free:
                self.prop("bay", [p[0], height, p[2]], [BAY_WIDTH, 0, BAY_LENGTH], yaw)
            else:
                self.parked(p, yaw if car_yaw is None else car_yaw, height)

    def bay(self, centre, yaw, left="car", right="car", height=0, approach=10,
            approach_speed=6):
        """The target bay: its lines, the finish mark, neighbours either side
        and the last two waypoints straight into it."""
        c = [centre[0], height, centre[2]]
        self.prop("bay", c, [BAY_WIDTH, 0, BAY_LENGTH], yaw)
        for sign, what in ((-1, left), (1, right)):
            p = side(c, yaw, sign * BAY_WIDTH)
            if what == "car":
                self.parked(p, yaw, height)
            elif what == "carback":
                self.parked(p, yaw + 180, height)
            elif what == "cones":
                self.prop("bay", p, [BAY_WIDTH, 0, BAY_LENGTH], yaw)
                for ahead in (-2.2, 0, 2.2):
                    self.prop("cone", side(p, yaw, 0, ahead))
            elif what == "empty":
                self.prop("bay", p, [BAY_WIDTH, 0, BAY_LENGTH], yaw)
        self.trigger("Finish", c, [1.4, 2, 1.4], yaw)
        if approach:
            self.waypoint(side(c, yaw, 0, -approach), approach_speed)
        self.waypoint(side(c, yaw, 0, 1), 5, 1)

    def barrier(self, position, yaw, length=20, width=8):
        self.trigger("Barrier", position, [width, 4, length], yaw)
        # The fence either side of the boom.
        far = side(position, yaw, 0, length / 2 + 0.5)
        for sign in (-1, 1):
            q = side(far, yaw, sign * (width / 2 + 11))
            self.prop("fence", q, [22, 2, 0.2], yaw, [0.55, 0.57, 0.6])

    def bump(self, position, yaw, width=8):
        self.level["speedBumps"].append({"position": [position[0], 0, position[2]],
                                         "yaw": round(yaw, 1), "width": width})

    # --- Scenery ---

    def scenery(self, trees=30, buildings=(), area=None, clear=9):
        rng = seeded(self.number, 11)
        lo, hi = self.extent(40)
        if area:
            lo, hi = area
        placed = 0
        tries = 0
        while placed < trees and tries < 3000:
            tries += 1
            x = rng.uniform(lo[0], hi[0])
            z = rng.uniform(lo[1], hi[1])
            p = [x, 0, z]
            if any(distance_to_line(p, line) < width / 2 + clear for line, width in self.lines):
                continue
            if any(math.hypot(q[0] - x, q[2] - z) < 5 for q in self.points):
                continue
            if any(self.inside(p, area, 4) for area in self.areas):
                continue
            s = rng.uniform(2.1, 3.9)
            self.level["props"].append({"kind": "tree", "position": [round(x, 2), 0, round(z, 2)],
                                        "size": [round(s, 2), round(s * 2.33, 2), round(s, 2)],
                                        "yaw": round(rng.uniform(0, 360), 1)})
            placed += 1
        for b in buildings:
            self.prop("building", *b)

    @staticmethod
    def inside(p, area, margin):
        (cx, _, cz), size, yaw = area
        a = math.radians(yaw)
        dx, dz = p[0] - cx, p[2] - cz
        # Into the area's own frame: its x across, its z along.
        lx = dx * math.cos(a) - dz * math.sin(a)
        lz = dx * math.sin(a) + dz * math.cos(a)
        return abs(lx) < size[0] / 2 + margin and abs(lz) < size[2] / 2 + margin

    def extent(self, margin):
        xs = [p[0] for p in self.points] + [0]
        zs = [p[2] for p in self.points] + [0]
        return ((min(xs) - margin, min(zs) - margin), (max(xs) + margin, max(zs) + margin))

    def natural(self, x, z):
        """The height of the terrain's hills at (x, z), as the game shapes them."""
        h = 0.0
        for hx, hz, radius, height in self.hills:
            d2 = ((x - hx) ** 2 + (z - hz) ** 2) / radius ** 2
            if d2 < 1:
                h += height * (1 - d2) ** 2
        return h

    def finish(self, path):
        lo, hi = self.extent(60)
        snap = lambda v, f: int(f(v / 4) * 4)
        self.level["terrain"] = {
            "min": [snap(lo[0], math.floor), snap(lo[1], math.floor)],
            "max": [snap(hi[0], math.ceil), snap(hi[1], math.ceil)],
            "cellSize": self.cell, "height": 0, "roughness": 0,
            "hills": [{"position": [h[0], 0, h[1]], "radius": h[2], "height": h[3]}
                      for h in self.hills],
        }
        props = self.level["props"]
        for p in props:
            p["position"] = [round(v, 2) for v in p["position"]]
        for t in self.level["triggers"]:
            t["position"] = [round(v, 2) for v in t["position"]]
        for w in self.waypoints:
            w["position"] = [round(v, 2) for v in w["position"]]
        write_level(path, self.level, KEY_ORDER)
