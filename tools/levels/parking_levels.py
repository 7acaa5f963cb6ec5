#!/usr/bin/env python3
"""Parking levels 7 to 30, placed by hand with the blocks of parking.py.

    python3 tools/levels/parking_levels.py            # writes assets/levels/parking/7..30.json
    python3 tools/levels/parking_levels.py 12 13      # only those levels

The files are the assets: edit the layout here, write them again and commit
both. Each level starts at the spawn point (0, 0, 0) facing +Z."""

import math
import os
import sys

from parking import Parking

ASSETS = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "levels", "parking")
GREY = [0.55, 0.57, 0.6]
BRICK = [0.62, 0.38, 0.3]
CREAM = [0.82, 0.78, 0.66]
WALL = [0.6, 0.62, 0.66]

LEVELS = {}


def level(number):
    def register(build):
        LEVELS[number] = build
        return build
    return register


@level(7)
def corner_shop():
    L = Parking(7, "Corner Shop",
                "Round the bend to the corner shop and park in the bay beside the delivery van.")
    path = [(0, 0, -15), (0, 0, 45), (-25, 0, 70), (-50, 0, 70)]
    L.road(path, 7)
    L.road([(-40, 0, 70), (-78, 0, 70)], 22)
    L.cones_along(path, 2.9, start=8, end=40)
    L.drive(path[:-1] + [(-48, 0, 70)])
    L.bay((-64, 0, 70), -90, left="car", right="cones")
    L.prop("building", (-86, 0, 70), [12, 5, 26], 0, BRICK)
    L.prop("arrow", (5, 0, 40), yaw=-45)
    L.scenery(30)
    return L


@level(8)
def station_drop_off():
    L = Parking(8, "Station Drop-Off",
                "Rain at the station. Ease over the speed bumps and pull into the free bay "
                "by the platform.", rain=True)
    path = [(0, 0, -15), (0, 0, 60), (30, 0, 90), (55, 0, 90)]
    L.road(path, 7)
    L.road([(45, 0, 90), (92, 0, 90)], 26)
    L.bump((0, 0, 20), 0, 7)
    L.bump((0, 0, 45), 0, 7)
    L.cones_along(path, 2.9, start=28, end=40)
    L.drive(path[:-1] + [(58, 0, 90)])
    L.bay((78, 0, 90), 90)
    for dz in (-6.8, -10.2, 6.8, 10.2):
        L.parked((78, 0, 90 + dz), 90 if dz > 0 else -90)
    L.prop("building", (100, 0, 90), [12, 6, 44], 0, CREAM)
    L.prop("building", (30, 0, 120), [30, 5, 10], 0, BRICK)
    L.scenery(28)
    return L


@level(9)
def zigzag_lane():
    L = Parking(9, "Zigzag Lane",
                "The lane zigzags between the cones. Keep to the middle and park at the end.",
                cruise=11)
    path = [(0, 0, -15), (0, 0, 20), (-16, 0, 42), (-16, 0, 60), (0, 0, 82), (0, 0, 96),
            (16, 0, 118), (16, 0, 136)]
    L.road(path, 8)
    L.road([(16, 0, 126), (16, 0, 168)], 22)
    L.cones_along(path, 3.0, start=6, end=148)
    L.drive(path[:-1] + [(16, 0, 138)])
    L.bay((16, 0, 154), 0, left="car", right="cones")
    L.prop("arrow", (-5, 0, 18), yaw=-40)
    L.prop("arrow", (5, 0, 98), yaw=40)
    L.scenery(34)
    return L


@level(10)
def office_gate():
    L = Parking(10, "Office Gate",
                "Wait for the gate to lift, then take the free bay in front of the office.",
                wind=True)
    path = [(0, 0, -15), (0, 0, 50), (-20, 0, 75), (-20, 0, 100)]
    L.road(path, 8)
    L.road([(-20, 0, 92), (-20, 0, 136)], 28)
    L.barrier((0, 0, 14), 0, 14)
    L.cones_along(path, 3.1, start=40, end=82)
    L.drive(path[:-1] + [(-20, 0, 104)], speed=None)
    L.bay((-20, 0, 122), 0)
    for dx in (-6.8, -10.2, 6.8, 10.2):
        L.parked((-20 + dx, 0, 122), 0 if dx > 0 else 180)
    L.prop("building", (-20, 0, 140), [34, 8, 10], 0, WALL)
    L.scenery(30)
    return L


@level(11)
def hospital_bay():
    L = Parking(11, "Hospital Bay",
                "Slow past the parked ambulances and take the visitor bay by the entrance.")
    path = [(0, 0, -15), (0, 0, 96)]
    L.road(path, 9)
    L.road([(0, 0, 86), (0, 0, 122)], 26)
    L.bump((0, 0, 14), 0, 9)
    L.bump((0, 0, 78), 0, 9)
    for z in range(24, 72, 7):
        L.prop("parkedCar", (4.8, 0, z), color=[0.92, 0.92, 0.9])
    L.cones_along(path, 2.8, start=36, end=87, sides=(-1,))
    L.drive([(0, 0, -15), (0, 0, 12), (0.8, 0, 24), (0.8, 0, 66), (0, 0, 80), (0, 0, 92)])
    L.bay((0, 0, 108), 0)
    for dx in (-6.8, 6.8, 10.2):
        L.parked((dx, 0, 108), 0)
    L.prop("building", (0, 0, 128), [40, 10, 10], 0, [0.86, 0.88, 0.9])
    L.scenery(26)
    return L


@level(12)
def up_the_ramp():
    L = Parking(12, "Up the Ramp",
                "Climb the ramp to the roof deck and park between the two cars up there.")
    path = [(0, 0, -15), (0, 0, 31)]
    L.road(path, 8)
    L.cones_along(path, 3.0, start=6, end=42)
    L.deck([(0, 0, 30), (0, 2.0, 46), (0, 2.0, 90)], 11)
    L.straight([1, 9, 17, 24, 30, 38, 46, 54, 62])
    L.bay((0, 0, 80), 0)
    L.scenery(30)
    return L



@level(13)
def market_square():
    L = Parking(13, "Market Square",
                "Market day: weave between the stalls and park in front of the town hall.",
                cruise=11)
    path = [(0, 0, -15), (0, 0, 40), (20, 0, 60), (20, 0, 100)]
    L.road(path, 8)
    L.road([(20, 0, 52), (20, 0, 132)], 32, "gravel")
    for x, z, colour in ((17, 72, [0.8, 0.3, 0.25]), (23, 88, [0.25, 0.45, 0.75])):
        L.prop("box", (x, 0, z), [5, 2.2, 3.5], 0, colour, hurdle=True)
    L.drive(path[:2] + [(20, 0, 60)], step=8)
    L.waypoint((22.5, 0, 70))
    L.waypoint((21, 0, 80))
    L.waypoint((17.5, 0, 90))
    L.waypoint((19.5, 0, 100))
    L.bay((20, 0, 118), 0, left="car", right="car")
    L.parked((26.8, 0, 118), 0)
    L.prop("building", (20, 0, 138), [34, 10, 10], 0, CREAM)
    L.prop("building", (-6, 0, 92), [10, 7, 40], 0, BRICK)
    L.prop("building", (46, 0, 92), [10, 7, 40], 0, BRICK)
    L.scenery(24)
    return L


@level(14)
def night_dock():
    L = Parking(14, "Night Dock",
                "A storm over the docks. Through the gate, between the drums and into the "
                "bay by the warehouse.", rain=True, thunder=True)
    path = [(0, 0, -15), (0, 0, 45), (35, 0, 80), (60, 0, 80)]
    L.road(path, 8)
    L.road([(50, 0, 80), (96, 0, 80)], 28)
    L.barrier((0, 0, 12), 0, 14)
    L.cones_along(path, 3.2, spacing=5, start=32, end=82, kind="barrel")
    L.drive(path[:-1] + [(62, 0, 80)])
    L.bay((84, 0, 80), 90)
    L.parked((84, 0, 86.8), 90)
    L.prop("building", (104, 0, 80), [10, 9, 44], 0, WALL)
    L.prop("box", (70, 0, 96), [14, 1.4, 6], 0, [0.5, 0.5, 0.52])
    L.scenery(20)
    return L


@level(15)
def tight_slalom():
    L = Parking(15, "Tight Slalom",
                "Seven narrow cone gates, each one offset from the last. Then the bay.",
                cruise=10)
    L.road([(0, 0, -15), (0, 0, 150)], 14)
    L.road([(0, 0, 130), (0, 0, 170)], 24)
    L.waypoint((0, 0, 6))
    for i in range(7):
        z = 18 + 15 * i
        x = 1.8 if i % 2 == 0 else -1.8
        L.gate((x, 0, z), 0, 5.0)
        L.waypoint((x, 0, z))
    L.waypoint((0, 0, 136))
    L.bay((0, 0, 156), 0, left="cones", right="car")
    L.scenery(34)
    return L


@level(16)
def harbour_quay():
    L = Parking(16, "Harbour Quay",
                "The quay runs right along the water. Keep inside the bollards and park by "
                "the harbour office.", wind=True)
    path = [(0, 0, -15), (0, 0, 96)]
    L.road(path, 9)
    L.road([(0, 0, 88), (0, 0, 126)], 20)
    for z in range(-30, 170, 25):
        L.hills.append((-34, z, 20, -4))
    L.prop("water", (-34, 2.6, 60), [18, 0, 240])
    L.trigger("Water", (-34, 0, 60), [16, 5, 240])
    for z in range(0, 118, 6):
        L.prop("barrel", (-6.2, 0, z), hurdle=True)
    L.cones_along(path, 3.4, start=20, end=95, sides=(1,))
    L.drive([(0, 0, -15), (0, 0, 90)])
    L.bay((0, 0, 110), 0)
    L.parked((-6.8, 0, 110), 180)
    L.prop("building", (0, 0, 130), [22, 6, 8], 0, [0.35, 0.45, 0.6])
    L.scenery(22, area=((10, -60), (80, 170)))
    return L


@level(17)
def ferry_deck():
    L = Parking(17, "Ferry Deck",
                "Up the loading ramp onto the ferry, and park between the cars on deck.",
                wind=True)
    path = [(0, 0, -15), (0, 0, 41)]
    L.road(path, 8)
    L.cones_along(path, 3.0, start=10, end=52)
    L.prop("water", (0, 0.05, 82), [70, 0, 80])
    for sign in (-1, 1):
        L.trigger("Water", (sign * 24, 0, 84), [26, 3, 76])
    L.deck([(0, 0, 40), (0, 1.6, 54), (0, 1.6, 106)], 13)
    L.prop("building", (0, 0, 103), [12, 4, 4], 0, [0.9, 0.9, 0.92])
    L.straight([1, 9, 17, 25, 33, 40, 47, 54, 62, 70])
    L.bay((0, 0, 88), 0)
    L.parked((-3.4, 0, 97), 0, with_bay=False)
    L.scenery(24, area=((30, -60), (90, 60)))
    return L



@level(18)
def hilltop_lookout():
    L = Parking(18, "Hilltop Lookout",
                "A windy climb up the hill road. Park at the lookout and enjoy the view.",
                wind=True)
    L.hills += [(10, 120, 90, 4.5), (-70, 40, 50, 8), (90, 180, 60, 12)]
    L.cell = 2.5
    # One steady grade all the way up, so the climb never kinks on a bend.
    flat = [(0, -15), (0, 35), (28, 70), (30, 110), (6, 140), (-6, 160)]
    length = [0.0]
    for (x0, z0), (x1, z1) in zip(flat, flat[1:]):
        length.append(length[-1] + math.hypot(x1 - x0, z1 - z0))
    top = 4.0
    path = [(x, round(top * s / length[-1], 2), z) for (x, z), s in zip(flat, length)]
    L.road(path, 8, "gravel")
    L.road([(-6, top, 160), (-6, top, 188)], 14, "gravel")
    L.cones_along(path, 3.3, spacing=4, start=50, end=168)
    L.drive(path[:-1] + [(-6, 0, 160)], step=4)
    L.bay((-6, 0, 176), 0, left="cones", right="car")
    for x in range(-16, 6, 4):
        L.prop("fence", (x + 2, 0, 186), [4, 1.1, 0.2], 0, [0.45, 0.33, 0.2])
    L.scenery(40, clear=6)
    return L


@level(19)
def garage_row():
    L = Parking(19, "Garage Row",
                "A narrow alley between the houses, a sharp right, then into the last garage bay.")
    path = [(0, 0, -15), (0, 0, 62), (40, 0, 62)]
    L.road(path, 7)
    L.road([(30, 0, 62), (66, 0, 62)], 20)
    for z0, z1 in ((-10, 26), (30, 52)):
        L.prop("building", (-9, 0, (z0 + z1) / 2), [8, 6, z1 - z0], 0, BRICK)
        L.prop("building", (9, 0, (z0 + z1) / 2), [8, 6, z1 - z0], 0, CREAM)
    L.cones_along(path, 2.8, start=6, end=96)
    L.drive(path[:-1] + [(40, 0, 62)])
    L.bay((54, 0, 62), 90, left="car", right="empty")
    L.prop("building", (66, 0, 62), [8, 4, 22], 0, WALL)
    L.scenery(26)
    return L


@level(20)
def school_run():
    L = Parking(20, "School Run",
                "Mind the speed bumps and the camera outside the school, then find the free bay.",
                rain=True)
    path = [(0, 0, -15), (0, 0, 70), (-30, 0, 100), (-60, 0, 100)]
    L.road(path, 8)
    L.road([(-50, 0, 100), (-96, 0, 100)], 26)
    for z in (14, 34, 58):
        L.bump((0, 0, z), 0, 8)
    L.trigger("CCTV", (0, 0, 46), [8, 4, 4])
    L.cones_along(path, 3.1, start=72, end=118)
    L.drive(path[:-1] + [(-62, 0, 100)])
    L.bay((-82, 0, 100), -90)
    for dz in (-6.8, -10.2, 6.8):
        L.parked((-82, 0, 100 + dz), -90)
    L.prop("building", (-104, 0, 100), [12, 8, 40], 0, BRICK)
    L.scenery(28)
    return L


@level(21)
def petrol_station():
    L = Parking(21, "Petrol Station",
                "Weave round the pump islands without a scrape and park by the shop.", cruise=10)
    L.road([(0, 0, -15), (0, 0, 30)], 8)
    L.road([(0, 0, 24), (0, 0, 104)], 30)
    for x, z in ((3.4, 46), (-3.4, 66)):
        L.prop("box", (x, 0, z), [2.2, 0.3, 9], 0, [0.7, 0.7, 0.72], hurdle=True)
        for dz in (-2.5, 2.5):
            L.prop("box", (x, 0, z + dz), [0.9, 1.8, 1.2], 0, [0.85, 0.2, 0.15], hurdle=True)
    L.prop("box", (0, 4.6, 56), [16, 0.4, 34], 0, [0.92, 0.92, 0.92])
    L.cones_along([(0, 0, -15), (0, 0, 30)], 3.0, start=6, end=40)
    L.waypoint((0, 0, 20))
    L.waypoint((-2.2, 0, 40))
    L.waypoint((-2.2, 0, 50))
    L.waypoint((2.2, 0, 61))
    L.waypoint((2.2, 0, 71))
    L.waypoint((0, 0, 80))
    L.bay((0, 0, 94), 0, approach=8)
    L.prop("building", (0, 0, 108), [26, 5, 8], 0, [0.9, 0.9, 0.88])
    L.scenery(26)
    return L


@level(22)
def multi_storey():
    L = Parking(22, "Multi-Storey",
                "Two ramps up to the top floor of the car park. One bay is free up there.")
    path = [(0, 0, -15), (0, 0, 31)]
    L.road(path, 8)
    L.cones_along(path, 3.0, start=6, end=42)
    L.deck([(0, 0, 30), (0, 2.4, 48), (0, 2.4, 78), (0, 4.8, 96), (0, 4.8, 136)], 13)
    L.straight([1, 9, 17, 24, 30, 39, 48, 56, 64, 72, 78, 87, 96, 105])
    L.bay((0, 0, 124), 0, approach=9)
    for z in (56, 64):
        L.parked((-4.6, 0, z), 0, with_bay=False)
    L.prop("building", (16, 0, 100), [12, 8, 50], 0, [0.7, 0.7, 0.72])
    L.scenery(30)
    return L



@level(23)
def storm_car_park():
    L = Parking(23, "Storm Car Park",
                "Wind, rain and thunder over a full car park. Down the aisle, turn at the end "
                "and take the one free bay.", rain=True, wind=True, thunder=True, cruise=10)
    path = [(0, 0, -15), (0, 0, 95), (24, 0, 95)]
    L.road([(0, 0, -15), (0, 0, 30)], 8)
    L.road([(0, 0, 26), (0, 0, 112)], 30)
    L.road([(0, 0, 95), (48, 0, 95)], 30)
    L.row((-6, 0, 34), -90, 14, step=3.4)
    L.row((6, 0, 34), 90, 14, step=-3.4)
    L.drive([(0, 0, -15), (0, 0, 88), (10, 0, 95), (20, 0, 95)])
    L.waypoint((26.5, 0, 96.5), 5)
    L.waypoint((30, 0, 99.5), 5)
    L.bay((30, 0, 106), 0, approach=0)
    L.parked((23.2, 0, 106), 0)
    L.parked((36.8, 0, 106), 180)
    L.parked((40.2, 0, 106), 0)
    L.scenery(24)
    return L


@level(24)
def building_site():
    L = Parking(24, "Building Site",
                "Through the site gate and the mud, round the stacked drums, and park by the "
                "site cabin.", wind=True)
    path = [(0, 0, -15), (0, 0, 40), (-25, 0, 65), (-25, 0, 100)]
    L.road(path, 8, "gravel")
    L.road([(-25, 0, 92), (-25, 0, 128)], 24, "gravel")
    L.barrier((0, 0, 12), 0, 14)
    L.trigger("MudPatch", (0, 0, 30), [8, 1.5, 8])
    L.trigger("MudPatch", (-25, 0, 84), [8, 1.5, 8])
    L.cones_along(path, 3.2, spacing=4, start=36, end=76, kind="barrel")
    L.drive(path[:-1] + [(-25, 0, 102)])
    L.bay((-25, 0, 114), 0, left="cones", right="car")
    L.prop("building", (-25, 0, 128), [12, 3.2, 5], 0, [0.9, 0.75, 0.2])
    L.prop("box", (-45, 0, 110), [8, 3, 8], 0, [0.55, 0.52, 0.48])
    L.scenery(18)
    return L


@level(25)
def river_bridge():
    L = Parking(25, "River Bridge",
                "Cross the narrow bridge over the river and park at the fishing lodge.")
    L.road([(0, 0, -15), (0, 0, 52)], 7)
    L.level["roads"].append({"points": [[0, 0, 52], [0, 0, 88]], "width": 5.6,
                             "surface": "asphalt", "bridge": True})
    L.road([(0, 0, 88), (0, 0, 110)], 7)
    L.road([(0, 0, 100), (0, 0, 130)], 22, "gravel")
    for x in range(-200, 201, 20):
        L.hills.append((x, 70, 15, -4))
    L.prop("water", (0, 2.7, 70), [420, 0, 12])
    L.trigger("Water", (-60, 0, 70), [100, 3, 12])
    L.trigger("Water", (60, 0, 70), [100, 3, 12])
    L.cones_along([(0, 0, -15), (0, 0, 52)], 2.7, start=26, end=66)
    L.cones_along([(0, 0, 88), (0, 0, 110)], 2.7, start=0, end=12)
    L.drive([(0, 0, -15), (0, 0, 106)])
    L.bay((0, 0, 118), 0, left="car", right="cones")
    L.prop("building", (0, 0, 134), [14, 5, 7], 0, [0.45, 0.33, 0.22])
    L.scenery(36)
    return L


@level(26)
def forest_lodge():
    L = Parking(26, "Forest Lodge",
                "A dirt track through the dark, wet forest between the marker drums. Park at "
                "the lodge.", rain=True)
    path = [(0, 0, -15), (0, 0, 40), (-22, 0, 70), (-22, 0, 100), (0, 0, 130), (0, 0, 150)]
    L.road(path, 7, "dirt")
    L.road([(0, 0, 142), (0, 0, 176)], 22, "dirt")
    L.cones_along(path, 3.2, spacing=7, start=10, end=170, kind="barrel")
    L.drive(path[:-1] + [(0, 0, 150)])
    L.bay((0, 0, 164), 0, left="car", right="car")
    L.prop("building", (0, 0, 180), [16, 6, 8], 0, [0.45, 0.3, 0.18])
    L.scenery(110, clear=3.5)
    return L


@level(27)
def long_stay():
    L = Parking(27, "Long Stay",
                "The airport's long-stay car park: through the barrier, along the rows, "
                "and into the free bay.", cruise=12)
    path = [(0, 0, -15), (0, 0, 90), (40, 0, 90), (40, 0, 150)]
    L.road([(0, 0, -15), (0, 0, 24)], 8)
    L.road([(0, 0, 20), (0, 0, 90), (40, 0, 90)], 14)
    L.road([(40, 0, 70), (40, 0, 160)], 14)
    L.barrier((0, 0, 8), 0, 14)
    L.row((-6.5, 0, 30), -90, 14, step=3.4)
    L.row((6.5, 0, 30), 90, 12, step=-3.4)
    L.row((33.5, 0, 112), -90, 8, step=3.4)
    L.drive(path[:-1] + [(40, 0, 140)])
    L.bay((40, 0, 152), 0, left="car", right="carback")
    L.prop("building", (70, 0, 120), [16, 12, 60], 0, [0.75, 0.78, 0.82])
    L.scenery(20)
    return L


@level(28)
def dealer_forecourt():
    L = Parking(28, "Dealer Forecourt",
                "A narrow lane between the cars for sale. One scratch and you have bought it.",
                cruise=10)
    path = [(0, 0, -15), (0, 0, 86)]
    L.road(path, 12)
    L.road([(0, 0, 80), (0, 0, 116)], 24)
    colours = [[0.85, 0.1, 0.1], [0.1, 0.3, 0.75], [0.9, 0.9, 0.9], [0.1, 0.1, 0.12],
               [0.95, 0.75, 0.1], [0.2, 0.55, 0.3]]
    for i, z in enumerate(range(16, 84, 6)):
        L.prop("parkedCar", (-4.1, 0, z), yaw=90, color=colours[i % 6])
        L.prop("parkedCar", (4.1, 0, z + 3), yaw=-90, color=colours[(i + 3) % 6])
    L.drive([(0, 0, -15), (0, 0, 90)])
    L.bay((0, 0, 104), 0)
    L.prop("building", (0, 0, 120), [30, 7, 8], 0, [0.85, 0.88, 0.92])
    L.scenery(22)
    return L


@level(29)
def rush_hour():
    L = Parking(29, "Rush Hour",
                "Down a busy street in the rain, into the car park and round the corner to "
                "the last bay.", rain=True, wind=True)
    path = [(0, 0, -15), (0, 0, 70), (0, 0, 100), (-34, 0, 100)]
    L.road([(0, 0, -15), (0, 0, 100), (-40, 0, 100)], 10)
    L.road([(-30, 0, 100), (-70, 0, 100)], 24)
    for z in range(8, 62, 6):
        L.prop("parkedCar", (-3.9, 0, z), color=[0.3, 0.3, 0.35])
        L.prop("parkedCar", (3.9, 0, z + 3), yaw=180, color=[0.6, 0.15, 0.15])
    L.bump((0, 0, 66), 0, 9)
    L.barrier((0, 0, 70), 0, 16)
    L.cones_along([(0, 0, 70), (0, 0, 100), (-34, 0, 100)], 3.6, start=18, end=70)
    L.drive([(0, 0, -15), (0, 0, 100), (-34, 0, 100)], speed=None)
    L.bay((-56, 0, 100), -90)
    L.parked((-56, 0, 106.8), -90)
    L.parked((-56, 0, 93.2), 90)
    L.prop("building", (-78, 0, 100), [10, 12, 40], 0, BRICK)
    for z in range(10, 60, 16):
        L.prop("building", (-12, 0, z), [12, 9, 12], 0, CREAM)
        L.prop("building", (12, 0, z + 8), [12, 11, 12], 0, BRICK)
    L.scenery(16)
    return L


@level(30)
def parking_master():
    L = Parking(30, "Parking Master",
                "Everything at once, in a storm: the gate, the cone gates, the ramp to the "
                "deck and the tightest bay of all.", rain=True, wind=True, thunder=True,
                cruise=10)
    L.road([(0, 0, -15), (0, 0, 104)], 14)
    L.barrier((0, 0, 10), 0, 14)
    L.waypoint((0, 0, 18))
    for i in range(4):
        z = 34 + 14 * i
        x = 1.6 if i % 2 == 0 else -1.6
        L.gate((x, 0, z), 0, 4.8)
        L.waypoint((x, 0, z))
    L.cones_along([(0, 0, 82), (0, 0, 104)], 3.0, start=0, end=22)
    L.deck([(0, 0, 103), (0, 2.2, 119), (0, 2.2, 160)], 12)
    L.straight([88, 96, 103, 111, 119, 127, 134])
    L.bay((0, 0, 148), 0, approach=9)
    L.scenery(26)
    return L


def main(argv):
    numbers = [int(a) for a in argv] or sorted(LEVELS)
    for n in numbers:
        L = LEVELS[n]()
        L.finish(os.path.join(ASSETS, f"{n}.json"))
        print(f"parking/{n}.json: {L.level['name']}")


if __name__ == "__main__":
    main(sys.argv[1:])
