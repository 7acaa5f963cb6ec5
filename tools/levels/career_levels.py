"""Career levels 7..30: longer drives and more on the way as the career goes on.

A path is a list of [metres, turn in degrees after them] from the start at
(0, -15) heading +Z; [metres, 0, "bridge"] is a straight bridge. Features
name distances along the road in metres (negative: back from its end).
"""

from time_limits import LIMITS

CAREER = {
    7: {
        "idea": "a dirt trail through the pines",
        "name": "Pine Forest Trail",
        "objective": "A dirt trail through the pines. Keep to the track, pick up the coins and "
                     "mind the muddy hollow.",
        "weather": "",
        "path": [[95, -25], [90, 25], [100, 30], [100, -30], [110, -20], [130, 0]],
        "hills": [[-110, 200, 80, 14], [90, 300, 70, 12], [-100, 480, 70, 10]],
        "features": [("coins", 30, 3), ("forest", 90, 260), ("checkpoint", 280),
                     ("mud", 350, 12), ("coins", 400, 3), ("forest", 420, 560),
                     ("finish", -20)],
    },
    8: {
        "idea": "along the lake shore",
        "name": "Lakeshore Drive",
        "objective": "Follow the shore of the lake in the wind. Take the magnet for the coins on the "
                     "beach, splash through the stream, and stay out of the deep water!",
        "weather": "wind",
        "path": [[90, -30], [120, 35], [120, 0], [100, -25], [120, 20], [150, 0]],
        "hills": [[120, 120, 80, 12], [-150, 450, 80, 14]],
        "features": [("coins", 30, 3), ("lake", 150, {"lateral": -45}), ("magnet", 120),
                     ("coin_field", 140, 8), ("checkpoint", 260), ("ford", 380),
                     ("coins", 470, 3), ("finish", -20)],
    },
    9: {
        "idea": "a village and a railway in the rain",
        "name": "Evening Showers",
        "objective": "Rain over the village at dusk. Slow down for the speed bumps, smile for the "
                     "speed camera and wait for the level-crossing barrier to lift.",
        "weather": "rain",
        "surface": "asphalt",
        "path": [[190, 25], [110, -25], [120, -20], [100, 20], [160, 0]],
        "hills": [[-110, 150, 70, 12], [150, 380, 80, 14], [-120, 520, 70, 10]],
        "features": [("village", 30, 150), ("bumps_at", [50, 100, 145]), ("coins", 70, 2, 12),
                     ("cctv", 230), ("checkpoint", 300), ("level_crossing", 420),
                     ("coins", 490, 3), ("forest", 520, 640), ("finish", -20)],
    },
    10: {
        "idea": "two gorges, two bridges",
        "name": "Twin Bridges",
        "objective": "Two gorges cut the road. Cross both bridges and keep the wheels on the deck.",
        "weather": "",
        "path": [[120, 20], [100, 0], [50, 0, "bridge"], [90, -35], [100, 0], [50, 0, "bridge"],
                 [100, 25], [120, 0]],
        "hills": [[-120, 200, 90, 16], [160, 420, 80, 12]],
        "features": [("coins", 30, 3), ("gorge", 0), ("checkpoint", 330), ("coins", 360, 3),
                     ("gorge", 1), ("coins", 570, 3), ("finish", -20)],
    },
    11: {
        "idea": "muddy spring lanes",
        "name": "Mud Season",
        "objective": "The spring rain has turned the lanes to mud. Plough through the mud and the "
                     "flooded ford and beat the clock.",
        "weather": "rain",
        "surface": "mud",
        "path": [[110, 30], [110, -30], [130, -25], [110, 25], [120, 20], [130, 0]],
        "hills": [[-100, 160, 80, 10], [140, 330, 70, 12], [-120, 560, 80, 12]],
        "features": [("coins", 30, 3), ("mud", 150, 14), ("forest", 170, 230),
                     ("checkpoint", 260), ("mud", 320, 12), ("ford", 420),
                     ("mud", 540, 14), ("coins", 590, 3), ("finish", -20)],
    },
    12: {
        "idea": "a border with two gates",
        "name": "Border Post",
        "objective": "Two border gates stand on the road with a customs village between them. Slow "
                     "for the bumps and the camera, and let each barrier lift.",
        "weather": "wind",
        "surface": "asphalt",
        "path": [[160, 20], [130, -20], [190, -25], [110, 25], [170, 0]],
        "hills": [[-120, 120, 80, 14], [150, 300, 80, 10], [-130, 560, 80, 12]],
        "features": [("coins", 40, 3), ("barrier", 140), ("village", 220, 300),
                     ("bumps_at", [240, 280]), ("cctv", 330), ("checkpoint", 380),
                     ("barrier", 480), ("coins", 560, 3), ("finish", -20)],
    },
    13: {
        "idea": "rockfall and a high gorge bridge",
        "name": "Thunder Gorge",
        "objective": "Thunder shakes the hills loose. Outrun the rockfall and cross the high bridge "
                     "over the gorge.",
        "weather": "rain thunder",
        "surface": "gravel",
        "path": [[120, -20], [140, 25], [130, 0], [60, 0, "bridge"], [110, -25], [150, 0]],
        "hills": [[-130, 200, 90, 18], [150, 560, 80, 14]],
        "features": [("coins", 30, 3), ("landslide", 180, {"side": -1}), ("checkpoint", 260),
                     ("coins", 300, 3), ("gorge", 0), ("landslide", 560, {"side": 1}),
                     ("coins", 600, 3), ("finish", -20)],
    },
    14: {
        "idea": "towing oil drums to the farm",
        "name": "Drum Delivery",
        "objective": "Tow the trailer of oil drums to the farm's fuel shed. Easy through the mud "
                     "and the ford, or the drums roll off.",
        "weather": "",
        "trolley": "Barrels",
        "surface": "gravel",
        "path": [[110, 25], [100, -25], [110, -20], [110, 20], [110, 0]],
        "hills": [[-90, 160, 70, 10], [130, 300, 70, 10]],
        "features": [("coins", 30, 3), ("mud", 160, 10), ("checkpoint", 230), ("ford", 330),
                     ("field_fences", 380, 470), ("delivery", -25)],
    },
    15: {
        "idea": "market day in two villages",
        "name": "Market Day",
        "objective": "Market day in two villages: bumps, a speed camera and roadworks on the way. "
                     "Take the magnet and sweep up the coins in the square.",
        "weather": "",
        "surface": "asphalt",
        "path": [[200, 30], [110, -30], [130, 20], [210, -20], [160, 0]],
        "hills": [[-130, 250, 80, 12], [170, 350, 80, 12]],
        "features": [("village", 30, 170), ("bumps_at", [60, 120, 170]), ("magnet", 80),
                     ("coin_field", 90, 6, 12, 7), ("cctv", 260), ("checkpoint", 330),
                     ("roadworks", 380, 440, 1), ("village", 460, 560),
                     ("bumps_at", [490, 540]), ("coins", 620, 3), ("finish", -20)],
    },
    16: {
        "idea": "a climb into the highlands",
        "name": "Highland Climb",
        "objective": "Up into the windy highlands. Climb the long slopes, dodge two rockfalls and "
                     "reach the summit cairn.",
        "weather": "wind",
        "surface": "gravel",
        "path": [[110, 30], [140, -35], [140, 35], [130, -30], [140, 20], [150, 0]],
        "hills": [[60, 200, 130, 13], [-40, 470, 140, 18], [60, 700, 110, 12]],
        "roadFollow": 0.9,
        "features": [("coins", 30, 3), ("landslide", 230, {"side": 1}), ("checkpoint", 300),
                     ("coins", 340, 3), ("landslide", 460, {"side": -1}), ("checkpoint", 560),
                     ("coins", 620, 3), ("finish", -20)],
    },
    17: {
        "idea": "three fords on a flooded plain",
        "name": "Floodplain",
        "objective": "The river has burst its banks. Three fords in the rain, mud between them, "
                     "and a magnet for the coins left on the meadows.",
        "weather": "rain",
        "path": [[120, -20], [130, 25], [130, 0], [120, -25], [130, 20], [140, 0]],
        "hills": [[-150, 300, 80, 10], [170, 500, 80, 12]],
        "roughness": 0.3,
        "features": [("coins", 30, 3), ("ford", 170), ("magnet", 220), ("coin_field", 235, 6),
                     ("ford", 340), ("checkpoint", 410), ("mud", 470, 12), ("ford", 560),
                     ("coins", 640, 3), ("finish", -20)],
    },
    18: {
        "idea": "a canyon in a dry storm",
        "name": "Dry Lightning",
        "objective": "A dry storm over the canyon. Through the barrier, past the speed camera and "
                     "the rockfall, and over the canyon bridge.",
        "weather": "thunder",
        "surface": "gravel",
        "path": [[120, 25], [150, -25], [110, 0], [60, 0, "bridge"], [120, 30], [140, -20],
                 [140, 0]],
        "hills": [[-140, 220, 90, 16], [150, 620, 90, 18]],
        "roughness": 0.8,
        "features": [("coins", 30, 3), ("barrier", 150), ("cctv", 250), ("checkpoint", 300),
                     ("gorge", 0), ("landslide", 560, {"side": 1}), ("coins", 620, 3),
                     ("finish", -20)],
    },
}

for number, level in CAREER.items():
    level["time"] = LIMITS[number]
