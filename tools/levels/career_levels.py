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
}

for number, level in CAREER.items():
    level["time"] = LIMITS[number]
