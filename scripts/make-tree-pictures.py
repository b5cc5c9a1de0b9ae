#!/usr/bin/env python3
"""Draws the tree menu's pictures (runtime/Graphics) as small GIF files.

The pictures are the project's own: toggle boxes with a plus (expand) or a
minus (collapse) for each folder picture set, closed and open folders, a
document, and the transparent spacer. Run it again to redraw them; the output
is the same every time.
"""
import pathlib
import struct
import sys

OUT = pathlib.Path(__file__).resolve().parent.parent / "runtime" / "Graphics"

# The spacer every menu uses: the common one-pixel transparent GIF.

def lzw(indices, min_code_size):
    """GIF LZW: variable code width, table reset when it fills."""
    clear = 1 << min_code_size
    end = clear + 1
    out, bits, nbits = bytearray(), 0, 0
    width = min_code_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def reset():
        return {(i,): i for i in range(clear)}, end + 1

    table, next_code = reset()
    emit(clear)
    prefix = ()
    for value in indices:
        candidate = prefix + (value,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table, next_code = reset()
            width = min_code_size + 1
        prefix = (value,)
    if prefix:
        emit(table[prefix])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(rows, palette):
    """rows: strings of palette keys ('.' is transparent); palette: key -> (r, g, b)."""
    keys = ["."] + sorted(k for k in palette if k != ".")
    colours = [(255, 255, 255)] + [palette[k] for k in keys[1:]]
    size_bits = max(1, (len(colours) - 1).bit_length())
    colours += [(0, 0, 0)] * ((1 << size_bits) - len(colours))
    height, width = len(rows), len(rows[0])
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0x80 | (size_bits - 1), 0, 0)
    for r, g, b in colours:
        data += bytes((r, g, b))
    data += b"\x21\xf9\x04\x01\x00\x00\x00\x00"  # index 0 is transparent
    data += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    min_code_size = max(2, size_bits)
    indices = [keys.index(ch) for row in rows for ch in row]
    compressed = lzw(indices, min_code_size)
    data.append(min_code_size)
    for i in range(0, len(compressed), 255):
        chunk = compressed[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data += b"\x00;"
    return bytes(data)


def toggle_box(plus, frame, sign):
    rows = []
    for y in range(16):
        row = ""
        for x in range(16):
            inside = 3 <= x <= 11 and 4 <= y <= 12
            edge = inside and (x in (3, 11) or y in (4, 12))
            horizontal = y == 8 and 5 <= x <= 9
            vertical = plus and x == 7 and 6 <= y <= 10
            row += "f" if edge else "s" if (horizontal or vertical) else "w" if inside else "."
        rows.append(row)
    return gif(rows, {"f": frame, "s": sign, "w": (255, 255, 255)})


FOLDER_CLOSED = [
    "................",
    "................",
    "................",
    "..kkkkk.........",
    ".kyyyyyk........",
    ".kyyyyyykkkkkkk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................",
    "................",
]

FOLDER_OPEN = [
    "................",
    "................",
    "................",
    "..kkkkk.........",
    ".kyyyyyk........",
    ".kyyyyyykkkkkk..",
    ".kyyyyyyyyyyyk..",
    ".kyykkkkkkkkkkkk",
    ".kyk.lllllllllk.",
    ".kykllllllllll..",
    ".kkllllllllllk..",
    ".kllllllllllk...",
    ".kkkkkkkkkkkk...",
    "................",
    "................",
    "................",
]

DOCUMENT = [
    "................",
    "...kkkkkkkk.....",
    "...kwwwwwwkk....",
    "...kwwwwwwkwk...",
    "...kwggggwkkkk..",
    "...kwwwwwwwwwk..",
    "...kwgggggggwk..",
    "...kwwwwwwwwwk..",
    "...kwgggggggwk..",
    "...kwwwwwwwwwk..",
    "...kwgggggggwk..",
    "...kwwwwwwwwwk..",
    "...kwgggggwwwk..",
    "...kwwwwwwwwwk..",
    "...kkkkkkkkkkk..",
    "................",
]

# One colour pair (frame, sign) per folder picture set, so the sets differ.
SETS = {
    "1": ((128, 128, 128), (0, 0, 0)),
    "2": ((0, 0, 128), (0, 0, 128)),
    "33": ((64, 64, 64), (0, 96, 0)),
    "5": ((128, 128, 128), (0, 0, 160)),
    "6": ((160, 0, 0), (160, 0, 0)),
    "7": ((0, 128, 128), (0, 0, 0)),
    "8": ((96, 96, 96), (128, 64, 0)),
    "11": ((0, 0, 0), (0, 0, 0)),
    "12": ((64, 96, 160), (32, 32, 96)),
    "13": ((112, 112, 112), (176, 0, 96)),
    "14": ((80, 80, 80), (0, 112, 176)),
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    files = {}
    # "empty.gif" and "exp2.gif" are shared with the drop-down pictures and
    # drawn by make-runtime-graphics.py.
    for name, (frame, sign) in SETS.items():
        files[f"exp{name}.gif"] = toggle_box(True, frame, sign)
        files[f"col{name}.gif"] = toggle_box(False, frame, sign)
    black, yellow, light = (0, 0, 0), (240, 200, 64), (255, 232, 128)
    files["closed3.gif"] = gif(FOLDER_CLOSED, {"k": black, "y": yellow})
    files["open3.gif"] = gif(FOLDER_OPEN, {"k": black, "y": yellow, "l": light})
    files["file4.gif"] = gif(DOCUMENT, {"k": black, "w": (255, 255, 255), "g": (160, 160, 160)})
    del files["exp2.gif"]
    for name, data in sorted(files.items()):
        (OUT / name).write_bytes(data)
    print(f"{len(files)} pictures in {OUT}", file=sys.stderr)


if __name__ == "__main__":
    main()
