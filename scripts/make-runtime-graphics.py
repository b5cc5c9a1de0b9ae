#!/usr/bin/env python3
"""Draws the small pictures of runtime/Graphics: the spacer, the arrows that
mark items with a pop-up (right and down, 8 and 16 pixels, dark and white)
and the scroll buttons. Run it again only to change them; the pictures are
kept in the repository."""
import os
import sys


def lzw(pixels, min_size=2):
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, table, out, buf, nbits = min_size + 1, {}, [], 0, 0

    def emit(code):
        nonlocal buf, nbits
        buf |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(buf & 0xFF)
            buf >>= 8
            nbits -= 8

    def reset():
        nonlocal size, table
        size = min_size + 1
        table = {(i,): i for i in range(clear)}

    reset()
    emit(clear)
    run = (pixels[0],)
    for p in pixels[1:]:
        nxt = run + (p,)
        if nxt in table:
            run = nxt
            continue
        emit(table[run])
        code = len(table) + 2
        if code < 4096:
            table[nxt] = code
            if code == (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            reset()
        run = (p,)
    emit(table[run])
    emit(end)
    if nbits:
        out.append(buf & 0xFF)
    return bytes([min_size]) + b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255])
                                        for i in range(0, len(out), 255)) + b"\0"


def gif(width, height, pixels, colour):
    """Pixels are 0 (transparent) or 1 (colour)."""
    head = b"GIF89a" + width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([0x80, 0, 0])
    palette = bytes([255, 255, 255]) + bytes(colour)
    control = b"\x21\xf9\x04\x01\x00\x00\x00\x00"  # colour 0 is transparent
    image = b"\x2c" + (0).to_bytes(4, "little") + width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\0"
    return head + palette + control + image + lzw(pixels) + b"\x3b"


def triangle(size, direction):
    """A filled triangle in the middle of a square, pointing right, down or up."""
    depth = size // 2  # from base to tip
    start = (size - depth) // 2
    centre = (size - 1) / 2
    px = []
    for y in range(size):
        for x in range(size):
            along, across = {"right": (x, y), "down": (y, x), "up": (size - 1 - y, x)}[direction]
            k = along - start
            px.append(1 if 0 <= k < depth and abs(across - centre) <= depth - k - 0.5 else 0)
    return px


def main(folder):
    dark, white = (0x33, 0x33, 0x33), (0xFF, 0xFF, 0xFF)
    files = {"empty.gif": gif(1, 1, [0], dark)}
    for suffix, colour in (("", dark), ("w", white)):
        files["exp2sm%s.gif" % suffix] = gif(8, 8, triangle(8, "right"), colour)
        files["exp2dsm%s.gif" % suffix] = gif(8, 8, triangle(8, "down"), colour)
        files["exp2%s.gif" % suffix] = gif(16, 16, triangle(16, "right"), colour)
        files["exp2d%s.gif" % suffix] = gif(16, 16, triangle(16, "down"), colour)
        files["scrollup%s.gif" % suffix] = gif(16, 16, triangle(16, "up"), colour)
        files["scrolldown%s.gif" % suffix] = gif(16, 16, triangle(16, "down"), colour)
    for n in range(1, 12):
        files["expn%dsm.gif" % n] = files["exp2sm.gif"]
        files["expn%ddsm.gif" % n] = files["exp2dsm.gif"]
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(files.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "runtime", "Graphics"))
