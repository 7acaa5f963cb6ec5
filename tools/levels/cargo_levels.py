"""Cargo levels 7..30: every load four times, longer hauls and worse roads as the mode goes on.

Paths and features as in career_levels.py. Every haul ends on a straight
fenced lane at the delivery spot. Levels 24 and 25 tow the heavy trailer.
"""

from time_limits import LIMITS

CARGO = {
    7: {
        "idea": "crates to the builders' yard",
        "name": "Brick Yard",
        "objective": "Take the crates of bricks down the gravel road to the builders' yard "
                     "without dropping them.",
        "weather": "",
        "trolley": "WoodBox",
        "surface": "gravel",
        "path": [[105, 30], [90, -30], [100, -30], [90, 30], [150, 0]],
        "hills": [[-90, 160, 70, 10], [130, 260, 70, 12]],
        "features": [("coins", 40, 3), ("checkpoint", 200), ("mud", 280, 10),
                     ("delivery", -25)],
    },
    8: {
        "idea": "stone from the gravel pit",
        "name": "Gravel Pit",
        "objective": "Load up at the gravel pit and haul the stone out past the pit gate, "
                     "through the wind, to the road menders' depot.",
        "weather": "wind",
        "trolley": "Stone",
        "surface": "gravel",
        "path": [[110, -25], [110, 25], [120, 25], [100, -25], [140, 0]],
        "hills": [[-60, 40, 50, -6], [120, 200, 70, 12], [-110, 380, 70, 10]],
        "features": [("coins", 40, 3), ("barrier", 150), ("checkpoint", 240), ("mud", 330, 10),
                     ("delivery", -25)],
    },
    9: {
        "idea": "wine barrels from the vineyards",
        "name": "Vineyard Barrels",
        "objective": "Bring the wine barrels down between the fenced vineyards and over the "
                     "stream to the cellar.",
        "weather": "",
        "trolley": "Barrels",
        "path": [[120, 25], [110, -25], [110, -20], [110, 20], [140, 0]],
        "hills": [[-110, 150, 80, 12], [140, 400, 80, 10]],
        "features": [("field_fences", 20, 100), ("coins", 40, 3), ("checkpoint", 200),
                     ("ford", 290), ("field_fences", 340, 420), ("delivery", -25)],
    },
    10: {
        "idea": "logs over a gorge bridge",
        "name": "Timber Bridge",
        "objective": "Haul the logs through the wet forest and over the bridge above the "
                     "gorge to the timber yard.",
        "weather": "rain",
        "trolley": "WoodLogs",
        "path": [[110, 20], [100, 0], [50, 0, "bridge"], [100, -20], [160, 0]],
        "hills": [[-120, 150, 80, 14], [140, 380, 80, 12]],
        "trees": 110,
        "features": [("forest", 20, 180), ("coins", 40, 3), ("checkpoint", 150), ("gorge", 0),
                     ("forest", 300, 380), ("delivery", -25)],
    },
    11: {
        "idea": "chemicals to the paint factory",
        "name": "Paint Factory",
        "objective": "Chemicals for the paint factory: past the reservoir, the speed camera "
                     "and the factory gate. Keep every drum on board.",
        "weather": "",
        "trolley": "chemicalBarrels",
        "surface": "asphalt",
        "path": [[120, -25], [120, 25], [100, 20], [110, -20], [150, 0]],
        "hills": [[140, 150, 70, 10], [-130, 420, 80, 12]],
        "features": [("coins", 40, 3), ("lake", 170, {"lateral": -44}), ("cctv", 230),
                     ("checkpoint", 280), ("barrier", 380), ("delivery", -25)],
    },
    12: {
        "idea": "cement for foundations",
        "name": "Foundations",
        "objective": "Cement for the foundations of the new houses: through the village, "
                     "slowly through the mud, to the mixer.",
        "weather": "wind",
        "trolley": "MixtureBox",
        "path": [[170, 25], [110, -25], [120, -20], [160, 0]],
        "hills": [[-130, 250, 80, 12], [150, 380, 80, 10]],
        "features": [("village", 30, 140), ("coins", 60, 3), ("checkpoint", 220),
                     ("mud", 300, 12), ("delivery", -25)],
    },
    13: {
        "idea": "flour from the riverside mill",
        "name": "Riverside Mill",
        "objective": "Crates of flour from the riverside mill: down the muddy bank, through "
                     "the ford and up to the bakery.",
        "weather": "rain",
        "trolley": "WoodBox",
        "path": [[120, 20], [130, -25], [110, 25], [110, -20], [150, 0]],
        "hills": [[-120, 200, 80, 10], [150, 420, 80, 12]],
        "features": [("coins", 40, 3), ("checkpoint", 160), ("ford", 250), ("mud", 340, 10),
                     ("forest", 360, 420), ("delivery", -25)],
    },
    14: {
        "idea": "stone down the mountain",
        "name": "Mountain Quarry",
        "objective": "Thunder over the quarry. Bring the stone down the mountain road before "
                     "the slope lets go.",
        "weather": "thunder",
        "trolley": "Stone",
        "surface": "gravel",
        "path": [[110, 30], [120, -30], [120, -25], [110, 25], [160, 0]],
        "hills": [[60, 200, 120, 11], [-90, 450, 100, 12]],
        "roughness": 0.7,
        "features": [("coins", 40, 3), ("landslide", 160, {"side": 1}), ("checkpoint", 240),
                     ("coins", 300, 3), ("delivery", -25)],
    },
    15: {
        "idea": "logs to the sawmill by rail",
        "name": "Sawmill Express",
        "objective": "The sawmill is waiting for its logs: through the windy forest, over the "
                     "railway and through the ruts.",
        "weather": "wind",
        "trolley": "WoodLogs",
        "path": [[120, -20], [120, 25], [130, -25], [100, 20], [160, 0]],
        "hills": [[140, 150, 80, 12], [-140, 380, 80, 14]],
        "trees": 120,
        "features": [("forest", 20, 150), ("coins", 40, 3), ("level_crossing", 200),
                     ("checkpoint", 280), ("mud", 360, 12), ("forest", 380, 440),
                     ("delivery", -25)],
    },
    16: {
        "idea": "fuel drums to the depot",
        "name": "Fuel Depot",
        "objective": "Fuel drums for the depot in the rain: two muddy stretches, a ford and "
                     "a speed camera on the way.",
        "weather": "rain",
        "trolley": "Barrels",
        "path": [[110, 25], [120, -25], [130, -20], [110, 20], [170, 0]],
        "hills": [[-120, 200, 80, 10], [150, 450, 80, 12]],
        "features": [("coins", 40, 3), ("mud", 150, 12), ("checkpoint", 210), ("ford", 290),
                     ("cctv", 370), ("mud", 430, 10), ("delivery", -25)],
    },
    17: {
        "idea": "chemicals to the laboratory",
        "name": "Lab Supplies",
        "objective": "Delicate chemicals for the laboratory: through the town and its camera, "
                     "past the deep pond and through the lab's gate.",
        "weather": "wind",
        "trolley": "chemicalBarrels",
        "surface": "asphalt",
        "path": [[170, 20], [110, -20], [120, -25], [110, 25], [160, 0]],
        "hills": [[-140, 250, 80, 12], [160, 500, 80, 10]],
        "features": [("village", 30, 140), ("cctv", 160), ("coins", 190, 3),
                     ("checkpoint", 240), ("lake", 320, {"lateral": 44}), ("barrier", 430),
                     ("delivery", -25)],
    },
    18: {
        "idea": "cement for the dam",
        "name": "Dam Project",
        "objective": "Cement for the new dam: over the bridge above the gorge and through the "
                     "site gate to the mixer.",
        "weather": "",
        "trolley": "MixtureBox",
        "surface": "gravel",
        "path": [[120, -25], [110, 0], [60, 0, "bridge"], [110, 25], [120, 20], [150, 0]],
        "hills": [[150, 150, 90, 14], [-140, 470, 80, 12]],
        "features": [("coins", 40, 3), ("checkpoint", 150), ("gorge", 0), ("barrier", 390),
                     ("delivery", -25)],
    },
    19: {
        "idea": "apple crates from the orchard",
        "name": "Orchard Crates",
        "objective": "Crates of apples from the orchard. The magnet gathers the coins among "
                     "the trees; mind the stream on the way to the market.",
        "weather": "wind",
        "trolley": "WoodBox",
        "path": [[120, 25], [130, -25], [120, -20], [120, 20], [160, 0]],
        "hills": [[-120, 300, 80, 10], [160, 480, 80, 10]],
        "features": [("field_fences", 20, 110), ("magnet", 60), ("coin_field", 75, 6),
                     ("checkpoint", 220), ("ford", 320), ("field_fences", 380, 450),
                     ("delivery", -25)],
    },
    20: {
        "idea": "stone in a storm",
        "name": "Storm Quarry",
        "objective": "Rain and thunder over the quarry: a rockfall, the mud and the flooded "
                     "ford between you and the crusher.",
        "weather": "rain thunder",
        "trolley": "Stone",
        "surface": "gravel",
        "path": [[110, -25], [130, 25], [120, 25], [120, -25], [170, 0]],
        "hills": [[-70, 200, 110, 14], [150, 500, 80, 12]],
        "roughness": 0.7,
        "features": [("coins", 40, 3), ("landslide", 170, {"side": -1}), ("mud", 250, 12),
                     ("checkpoint", 300), ("ford", 390), ("delivery", -25)],
    },
    21: {
        "idea": "logs over two bridges",
        "name": "Log Bridges",
        "objective": "Logs over two bridges in the rain. Keep the trailer straight on the "
                     "decks and bring every log to the mill.",
        "weather": "rain",
        "trolley": "WoodLogs",
        "path": [[110, 20], [100, 0], [50, 0, "bridge"], [110, -35], [110, 0],
                 [50, 0, "bridge"], [100, 20], [150, 0]],
        "hills": [[-140, 200, 90, 14], [160, 450, 80, 12]],
        "trees": 120,
        "features": [("coins", 40, 3), ("gorge", 0), ("checkpoint", 300), ("gorge", 1),
                     ("forest", 500, 560), ("delivery", -25)],
    },
    22: {
        "idea": "oil drums to the refinery",
        "name": "Refinery Run",
        "objective": "Oil drums to the refinery in a thunderstorm: by the oily lagoon, past "
                     "the camera and through the refinery gate.",
        "weather": "thunder",
        "trolley": "Barrels",
        "surface": "asphalt",
        "path": [[130, 25], [120, -25], [120, -20], [120, 20], [170, 0]],
        "hills": [[-140, 200, 80, 10], [160, 480, 80, 12]],
        "features": [("coins", 40, 3), ("lake", 190, {"lateral": -44}), ("cctv", 250),
                     ("checkpoint", 300), ("mud", 370, 10), ("barrier", 440),
                     ("delivery", -25)],
    },
    23: {
        "idea": "dangerous goods",
        "name": "Hazard Route",
        "objective": "Dangerous goods on a dangerous road: wind and rain, a rockfall, two fords "
                     "and a speed camera. One drum too many and the job is off.",
        "weather": "rain wind",
        "trolley": "chemicalBarrels",
        "path": [[120, 25], [120, -25], [130, -25], [120, 25], [120, 0], [140, 0]],
        "hills": [[-80, 150, 100, 14], [170, 520, 80, 12]],
        "features": [("coins", 40, 3), ("landslide", 140, {"side": -1}), ("ford", 240),
                     ("checkpoint", 300), ("cctv", 370), ("ford", 460), ("delivery", -25)],
    },
    24: {
        "idea": "cement on the heavy trailer",
        "name": "Heavy Haul",
        "objective": "The heavy trailer, loaded to the top with cement: the brakes work harder "
                     "and the hills feel longer. Steady on to the tower site.",
        "weather": "",
        "trolley": "MixtureBox",
        "surface": "asphalt",
        "cruise": 32,
        "path": [[120, 25], [130, -25], [120, -20], [120, 20], [170, 0]],
        "hills": [[-130, 200, 90, 14], [160, 400, 90, 14]],
        "features": [("coins", 40, 3), ("checkpoint", 200), ("barrier", 320), ("mud", 400, 10),
                     ("delivery", -25)],
    },
}

for number, level in CARGO.items():
    level["time"] = LIMITS[number]
