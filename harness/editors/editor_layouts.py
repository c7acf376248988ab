"""Where Kdenlive 22.12 and Shotcut 22.12 put the controls the tests and the screenshot script
click, on the session's 1600 x 1000 screen with the layouts of a first start (a fresh HOME),
with a project of one five-second clip on track V1 open. Screen pixels, as xdotool takes them."""

KDENLIVE = {
    "clip": (200, 550),              # the clip on track V1
    "effect stack tab": (1362, 952),  # Effect/Composition Stack, bottom right
    # The clip's effect stack: the values' number fields and the checkboxes.
    "Horizontal Scale": (1560, 596),
    "Vertical Scale": (1560, 626),
    "Tile Size": (1560, 656),
    "Rotation": (1560, 686),
    "Pixel Aspect": (1560, 716),
    "Draft": (1415, 494),
    "panel crop": (954, 35, 646, 702),  # the project monitor and the effect stack
}

SHOTCUT = {
    "clip": (250, 830),        # the clip on track V1
    "filters tab": (103, 708),  # Filters, below the playlist
    # The Tesselon panel: the values' number boxes and the checkboxes.
    "Horizontal Scale": (455, 350),
    "Vertical Scale": (455, 380),
    "Tile Size": (455, 410),
    "Rotation": (455, 440),
    "Cut Tiles": (132, 472),
    "Draft": (132, 506),
    "panel crop": (0, 86, 1273, 467),  # the Filters panel and the player
}
