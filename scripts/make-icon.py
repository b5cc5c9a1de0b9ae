#!/usr/bin/env python3
"""Draws the program's icon for the desktop: a menu bar with an open
drop-down on a blue tile, as a scalable SVG and as a 48-pixel PNG made from
the same shapes. Run it again only to change the icon; both files are kept
in the repository (runtime/desktop/)."""
import os
import struct
import sys
import zlib

SIZE = 48

# Rounded rectangles (x, y, width, height, corner radius, RGBA colour),
# painted in this order on a 48 x 48 canvas.
SHAPES = [
    (2, 2, 44, 44, 9, (0x2B, 0x57, 0x97, 0xFF)),     # tile
    (7, 9, 34, 8, 2.5, (0xFF, 0xFF, 0xFF, 0xFF)),    # menu bar
    (10, 12, 6, 2, 1, (0x2B, 0x57, 0x97, 0xFF)),     # bar entries
    (19, 12, 6, 2, 1, (0x2B, 0x57, 0x97, 0xFF)),
    (28, 12, 6, 2, 1, (0x2B, 0x57, 0x97, 0xFF)),
    (17, 19, 20, 22, 2.5, (0xE8, 0xEE, 0xF7, 0xFF)),  # drop-down
    (17, 26, 20, 7, 0, (0xF3, 0x9C, 0x12, 0xFF)),    # highlighted item
    (20, 22, 13, 2, 1, (0x2B, 0x57, 0x97, 0xFF)),    # item texts
    (20, 28.5, 13, 2, 1, (0xFF, 0xFF, 0xFF, 0xFF)),
    (20, 35, 13, 2, 1, (0x2B, 0x57, 0x97, 0xFF)),
]


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">']
    for x, y, w, h, r, (cr, cg, cb, _) in SHAPES:
        parts.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#%02x%02x%02x"/>'
                     % (x, y, w, h, r, cr, cg, cb))
    parts.append('</svg>')
    return '\n'.join(parts) + '\n'


def inside(px, py, shape):
    x, y, w, h, r, _ = shape
    if px < x or py < y or px > x + w or py > y + h:
        return False
    # Distance to the nearest corner centre decides at the corners only.
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def png():
    samples = 4
    rows = []
    for j in range(SIZE):
        row = bytearray([0])  # filter type: none
        for i in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(samples):
                for si in range(samples):
                    px = i + (si + 0.5) / samples
                    py = j + (sj + 0.5) / samples
                    colour = (0, 0, 0, 0)
                    for shape in SHAPES:
                        if inside(px, py, shape):
                            colour = shape[5]
                    a = colour[3] / 255.0
                    for k in range(3):
                        acc[k] += colour[k] * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes(int(round(acc[k] / acc[3])) for k in range(3))
            else:
                row += b'\0\0\0'
            row.append(int(round(alpha * 255)))
        rows.append(bytes(row))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'runtime', 'desktop')
    out = sys.argv[1] if len(sys.argv) > 1 else root
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'velliard.svg'), 'w', encoding='ascii', newline='\n') as f:
        f.write(svg())
    with open(os.path.join(out, 'velliard.png'), 'wb') as f:
        f.write(png())


if __name__ == '__main__':
    main()
