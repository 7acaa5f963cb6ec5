"""Helpers of the parking level scripts: the road corner rounding the game
uses, sampling and offsetting lines, and writing level files in the layout
the shipped levels use (one entry a line)."""

import json
import math
import random

CORNER_RADIUS = 22.0  # metres, the game's rounding of road corners


def r2(v):
    """A number as the level files write it: at most two decimals."""
    v = round(float(v), 2)
    return int(v) if v == int(v) else v


def flat_len(a, b):
    return math.hypot(b[0] - a[0], b[2] - a[2])


def round_corners(points, radius=CORNER_RADIUS):
    """The line a road follows: each corner replaced by a quadratic curve,
    at most `radius` round and never using more than 45 % of a straight."""
    if len(points) < 3:
        return [tuple(p) for p in points]
    out = [tuple(points[0])]
    for i in range(1, len(points) - 1):
        a, p, b = points[i - 1], points[i], points[i + 1]
        len1, len2 = flat_len(a, p), flat_len(p, b)
        d1 = ((p[0] - a[0]) / len1, (p[2] - a[2]) / len1)
        d2 = ((b[0] - p[0]) / len2, (b[2] - p[2]) / len2)
        turn = math.acos(max(-1.0, min(1.0, d1[0] * d2[0] + d1[1] * d2[1])))
        if turn < math.radians(2):
            out.append(tuple(p))
            continue
        tangent = min(radius * math.tan(turn / 2), 0.45 * len1, 0.45 * len2)
        start = [p[k] + (a[k] - p[k]) * tangent / len1 for k in range(3)]
        end = [p[k] + (b[k] - p[k]) * tangent / len2 for k in range(3)]
        steps = max(3, math.ceil(2 * tangent / 2))
        for k in range(steps + 1):
            u = k / steps
            out.append(tuple(start[j] * (1 - u) ** 2 + p[j] * 2 * u * (1 - u) + end[j] * u * u
                             for j in range(3)))
    out.append(tuple(points[-1]))
    return out


def resample(line, step):
    """Points every `step` metres along a line, with its direction (yaw, degrees)."""
    out = []
    carried = 0.0
    for i in range(len(line) - 1):
        a, b = line[i], line[i + 1]
        length = flat_len(a, b)
        if length < 1e-6:
            continue
        yaw = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
        s = carried
        while s <= length:
            u = s / length
            out.append(([a[k] + (b[k] - a[k]) * u for k in range(3)], yaw))
            s += step
        carried = s - length
    return out


def side(point, yaw, offset, ahead=0.0):
    """The point `offset` metres to the right (negative: left) and `ahead`
    metres further along a heading."""
    y = math.radians(yaw)
    fx, fz = math.sin(y), math.cos(y)
    rx, rz = fz, -fx
    return [point[0] + rx * offset + fx * ahead, point[1], point[2] + rz * offset + fz * ahead]


def distance_to_line(p, line):
    best = 1e9
    for i in range(len(line) - 1):
        a, b = line[i], line[i + 1]
        ax, az, bx, bz = a[0], a[2], b[0], b[2]
        dx, dz = bx - ax, bz - az
        l2 = dx * dx + dz * dz
        u = 0 if l2 < 1e-9 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[2] - az) * dz) / l2))
        best = min(best, math.hypot(p[0] - ax - dx * u, p[2] - az - dz * u))
    return best


def write_level(path, level, key_order):
    """Writes `level` with the top-level members in `key_order`, lists of
    objects one entry a line, as the shipped files are laid out."""

    def inline(value):
        if isinstance(value, dict):
            return "{ " + ", ".join(f"{json.dumps(k)}: {inline(v)}" for k, v in value.items()) + " }"
        if isinstance(value, list):
            if all(not isinstance(v, (dict, list)) for v in value):
                return "[" + ", ".join(inline(v) for v in value) + "]"
            return "[ " + ", ".join(inline(v) for v in value) + " ]"
        if isinstance(value, float):
            return json.dumps(r2(value))
        return json.dumps(value)

    lines = ["{"]
    keys = [k for k in key_order if k in level]
    for n, key in enumerate(keys):
        value = level[key]
        comma = "," if n + 1 < len(keys) else ""
        if key == "route":
            lines.append('  "route": {')
            lines.append(f'    "cruiseSpeed": {inline(value["cruiseSpeed"])},')
            lines.append('    "waypoints": [')
            for i, w in enumerate(value["waypoints"]):
                lines.append("      " + inline(w) + ("," if i + 1 < len(value["waypoints"]) else ""))
            lines.append("    ]")
            lines.append("  }" + comma)
        elif isinstance(value, list) and value and isinstance(value[0], dict):
            lines.append(f"  {json.dumps(key)}: [")
            for i, entry in enumerate(value):
                lines.append("    " + inline(entry) + ("," if i + 1 < len(value) else ""))
            lines.append("  ]" + comma)
        else:
            lines.append(f"  {json.dumps(key)}: {inline(value)}{comma}")
    lines.append("}")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def seeded(number, salt):
    return random.Random(number * 7919 + salt)
