#!/usr/bin/env python3
"""Writes the small ICO and WebP pictures of testdata/pictures that the
generator's tests draw into bitmap bars: 16 x 16, a blue square on red.
The WebP file is encoded by libwebp (lossless), the icon written by hand."""
import ctypes
import pathlib
import struct

SIZE = 16
OUT = pathlib.Path(__file__).resolve().parent.parent / "testdata" / "pictures"


def pixel(x, y):
    inside = 4 <= x < 12 and 4 <= y < 12
    return (0, 0, 255, 255) if inside else (255, 0, 0, 255)  # RGBA


def ico():
    rows = b""
    for y in reversed(range(SIZE)):  # bottom up
        for x in range(SIZE):
            r, g, b, a = pixel(x, y)
            rows += bytes((b, g, r, a))
    mask = bytes(4 * SIZE)  # one bit a pixel, rows of 32 bits: unused with alpha
    dib = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, 0, 0, 0, 0, 0) + rows + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(dib), 6 + 16)
    return header + entry + dib


def webp():
    lib = ctypes.CDLL("libwebp.so.7")
    rgba = bytes(c for y in range(SIZE) for x in range(SIZE) for c in pixel(x, y))
    out = ctypes.POINTER(ctypes.c_uint8)()
    lib.WebPEncodeLosslessRGBA.restype = ctypes.c_size_t
    n = lib.WebPEncodeLosslessRGBA(rgba, SIZE, SIZE, SIZE * 4, ctypes.byref(out))
    data = ctypes.string_at(out, n)
    lib.WebPFree(out)
    return data


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "icon-16.ico").write_bytes(ico())
    (OUT / "icon-16.webp").write_bytes(webp())
