#!/usr/bin/env python3
"""Draws assets/icon.ico: a rounded teal tile with a white figure stretching, arms raised.

Needs only Python 3 and ImageMagick's convert. Every size is drawn at its own resolution; the
small ones (16, 20, 24) have their strokes laid on whole pixels so they stay sharp in a tray.

    tools/make_icon.py [output.ico]
"""

import pathlib
import subprocess
import sys
import tempfile

SIZES = (16, 20, 24, 32, 48, 64, 256)
TOP_COLOUR = "#27c08d"
BOTTOM_COLOUR = "#0b7d77"
FIGURE_COLOUR = "white"

# The figure on a 256-unit canvas: x to the right, y down.
DESIGN = {
    "margin": 8,
    "radius": 56,
    "head": (128, 58, 23),
    "hands": ((60, 46), (196, 46)),
    "shoulder": (128, 120),
    "hip": (128, 168),
    "feet": ((88, 220), (168, 220)),
    "limb": 24,
    "body": 32,
}

# Hand-placed in pixels for the sizes where a blurred half pixel would show. Centres of pixels
# lie on whole numbers, so a stroke of even width runs along a .5 line.
HINTED = {
    16: {
        "margin": 0, "radius": 3,
        "head": (7.5, 2.5, 1.5),
        "hands": ((2.0, 3.0), (13.0, 3.0)),
        "shoulder": (7.5, 7.0),
        "hip": (7.5, 9.5),
        "feet": ((4.0, 13.5), (11.0, 13.5)),
        "limb": 1.5, "body": 2,
    },
    20: {
        "margin": 0, "radius": 4,
        "head": (9.5, 3.5, 2.0),
        "hands": ((3.0, 3.5), (16.0, 3.5)),
        "shoulder": (9.5, 9.0),
        "hip": (9.5, 12.5),
        "feet": ((5.5, 17.0), (13.5, 17.0)),
        "limb": 2, "body": 2,
    },
    24: {
        "margin": 0, "radius": 5,
        "head": (11.5, 4.0, 2.5),
        "hands": ((4.0, 4.0), (19.0, 4.0)),
        "shoulder": (11.5, 11.0),
        "hip": (11.5, 15.0),
        "feet": ((7.0, 20.5), (16.0, 20.5)),
        "limb": 2.2, "body": 3,
    },
}


def scaled(size):
    """The design in pixel coordinates of an image size pixels wide."""
    if size in HINTED:
        return HINTED[size]
    k = size / 256

    def point(p):
        return tuple(v * k - 0.5 for v in p)

    return {
        "margin": DESIGN["margin"] * k,
        "radius": DESIGN["radius"] * k,
        "head": (*point(DESIGN["head"][:2]), DESIGN["head"][2] * k),
        "hands": tuple(point(h) for h in DESIGN["hands"]),
        "shoulder": point(DESIGN["shoulder"]),
        "hip": point(DESIGN["hip"]),
        "feet": tuple(point(f) for f in DESIGN["feet"]),
        "limb": DESIGN["limb"] * k,
        "body": DESIGN["body"] * k,
    }


def xy(p):
    return f"{p[0]:.2f},{p[1]:.2f}"


def figure_commands(g):
    (left_hand, right_hand), (left_foot, right_foot) = g["hands"], g["feet"]
    cx, cy, r = g["head"]
    limbs = "stroke-linecap round stroke-linejoin round fill none"
    return [
        f"stroke {FIGURE_COLOUR} stroke-width {g['limb']} {limbs} "
        f"polyline {xy(left_hand)} {xy(g['shoulder'])} {xy(right_hand)}",
        f"stroke {FIGURE_COLOUR} stroke-width {g['body']} {limbs} "
        f"line {xy(g['shoulder'])} {xy(g['hip'])}",
        f"stroke {FIGURE_COLOUR} stroke-width {g['limb']} {limbs} "
        f"polyline {xy(left_foot)} {xy(g['hip'])} {xy(right_foot)}",
        f"stroke none fill {FIGURE_COLOUR} circle {cx:.2f},{cy:.2f} {cx:.2f},{cy - r:.2f}",
    ]


def draw(size, out):
    g = scaled(size)
    lo, hi = g["margin"] - 0.5, size - g["margin"] - 0.5
    tile = f"roundrectangle {lo:.2f},{lo:.2f} {hi:.2f},{hi:.2f} {g['radius']:.2f},{g['radius']:.2f}"
    command = [
        "convert", "-size", f"{size}x{size}", f"gradient:{TOP_COLOUR}-{BOTTOM_COLOUR}",
        "(", "-size", f"{size}x{size}", "xc:none", "-fill", "white", "-draw", tile, ")",
        "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-compose", "Over",
    ]
    for c in figure_commands(g):
        command += ["-draw", c]
    command += ["-define", "png:color-type=6", f"PNG32:{out}"]
    subprocess.run(command, check=True)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "assets" / "icon.ico"
    with tempfile.TemporaryDirectory() as work:
        layers = []
        for size in SIZES:
            layer = pathlib.Path(work) / f"{size}.png"
            draw(size, layer)
            layers.append(str(layer))
        subprocess.run(["convert", *layers, str(target)], check=True)
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
