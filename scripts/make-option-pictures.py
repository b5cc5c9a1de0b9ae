#!/usr/bin/env python3
"""Draws the pictures the option pages list: item icons FILE*.GIF and
CUST*.GIF, the pop-up arrow styles expandpopup*.gif and the folder picture
sets exp-col-*.gif, into runtime/Graphics."""
import importlib.util
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
source = importlib.util.spec_from_file_location("tree", ROOT / "scripts" / "make-tree-pictures.py")
tree = importlib.util.module_from_spec(source)
source.loader.exec_module(tree)
gif, toggle_rows, SETS = tree.gif, None, tree.SETS
OUT = ROOT / "runtime" / "Graphics"

COLOURS = [
    (0, 0, 0), (0, 0, 192), (192, 0, 0), (0, 128, 0), (128, 0, 128), (224, 112, 0),
    (0, 128, 128), (96, 96, 96), (160, 96, 32), (208, 0, 128), (64, 160, 224), (112, 160, 0),
]


def document(colour):
    rows = [r.replace("g", "c") for r in tree.DOCUMENT]
    return gif(rows, {"k": (0, 0, 0), "w": (255, 255, 255), "c": colour})


def bullet(shape, colour):
    rows = []
    for y in range(16):
        row = ""
        for x in range(16):
            cx, cy = x - 7.5, y - 7.5
            if shape == "disc":
                inside, edge = math.hypot(cx, cy) <= 5.5, math.hypot(cx, cy) > 4.5
            elif shape == "square":
                inside, edge = max(abs(cx), abs(cy)) <= 5, max(abs(cx), abs(cy)) > 4
            elif shape == "diamond":
                inside, edge = abs(cx) + abs(cy) <= 6.5, abs(cx) + abs(cy) > 5.5
            elif shape == "ring":
                d = math.hypot(cx, cy)
                inside, edge = 3.5 <= d <= 6, True
            elif shape == "triangle":
                inside = -5 <= cx <= 5 and abs(cy) <= (5 - cx) * 0.6
                edge = cx < -4 or abs(cy) > (5 - cx) * 0.6 - 1
            else:  # "cross"
                inside, edge = (abs(cx) <= 1.5 and abs(cy) <= 6) or (abs(cy) <= 1.5 and abs(cx) <= 6), False
            row += ("k" if edge else "c") if inside else "."
        rows.append(row)
    return gif(rows, {"k": (0, 0, 0), "c": colour})


def arrow(size, colour, inverted):
    """A triangle pointing right, `size` pixels, in the middle of 16 x 16."""
    depth, start = size // 2, (16 - size // 2) // 2
    rows = []
    for y in range(16):
        row = ""
        for x in range(16):
            k = x - start
            tip = 0 <= k < depth and abs(y - 7.5) <= depth - k - 0.5
            row += "a" if tip else ("b" if inverted and 2 <= x <= 13 and 2 <= y <= 13 else ".")
        rows.append(row)
    palette = {"a": colour}
    if inverted:
        palette["b"] = (0x33, 0x33, 0x33)
    return gif(rows, palette)


def folder_pair(frame, sign):
    rows = []
    for y in range(16):
        row = ""
        for box, plus in ((0, False), (16, True)):
            for x in range(16):
                inside = 3 <= x <= 11 and 4 <= y <= 12
                edge = inside and (x in (3, 11) or y in (4, 12))
                horizontal = y == 8 and 5 <= x <= 9
                vertical = plus and x == 7 and 6 <= y <= 10
                row += "f" if edge else "s" if (horizontal or vertical) else "w" if inside else "."
        rows.append(row)
    return gif(rows, {"f": frame, "s": sign, "w": (255, 255, 255)})


def main():
    files = {}
    for n, colour in enumerate(COLOURS, 1):
        files[f"FILE{n}.GIF"] = document(colour)
    shapes = ["disc", "square", "diamond", "ring", "triangle", "cross"]
    for n in range(12):
        files[f"CUST{n + 1}.GIF"] = bullet(shapes[n % 6], COLOURS[(n * 5 + 1) % 12] if n >= 6 else COLOURS[n])
    black, white = (0, 0, 0), (255, 255, 255)
    styles = [(8, black, False), (16, black, False), (8, white, True), (16, white, True),
              (8, (0, 0, 255), False), (8, (224, 0, 0), False), (8, (232, 200, 0), False),
              (8, (0, 144, 0), False), (8, (128, 0, 160), False), (8, (255, 128, 0), False),
              (8, (255, 96, 192), False), (8, (128, 224, 96), False), (8, (96, 176, 255), False),
              (8, (32, 64, 208), False), (8, (0, 0, 112), False)]
    for n, (size, colour, inverted) in enumerate(styles):
        files[f"expandpopup{n}.gif"] = arrow(size, colour, inverted)
    for n, name in enumerate(["1", "2", "33", "5", "6", "8", "7", "11", "12", "13", "14"], 1):
        files[f"exp-col-{n}.gif"] = folder_pair(*SETS[name])
    for name, data in sorted(files.items()):
        (OUT / name).write_bytes(data)
    print(len(files), "pictures")


main()
