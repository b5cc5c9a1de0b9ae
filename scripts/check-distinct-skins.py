#!/usr/bin/env python3
"""Finds shipped skins that look alike in the skin browser: every snapshot is
shrunk into a browser cell as the browser shows it (fitted, aspect kept,
centred on the cell's background), and two skins whose thumbnails differ by a
mean colour difference (CIE76 delta E, in CIELAB under D65, over the pixels
either thumbnail covers) below the limit are a pair of near-twins. Prints the
closest pairs and fails when there is one below the limit. Needs python3-numpy
and python3-pil.

    scripts/check-distinct-skins.py [--snapshots runtime/Snapshots] [--cell 96x64 ...] [--limit 2]
"""
import argparse
import os
import sys

import numpy
from PIL import Image

# The background of an empty browser cell.
CELL_BACKGROUND = (0xF4, 0xF6, 0xF8)


def to_lab(rgb):
    """sRGB bytes (..., 3) to CIELAB (D65)."""
    c = rgb.astype(numpy.float64) / 255.0
    c = numpy.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    m = numpy.array([[0.4124564, 0.3575761, 0.1804375],
                     [0.2126729, 0.7151522, 0.0721750],
                     [0.0193339, 0.1191920, 0.9503041]])
    xyz = c @ m.T / numpy.array([0.95047, 1.0, 1.08883])
    f = numpy.where(xyz > (6 / 29) ** 3, numpy.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return numpy.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], axis=-1)


def cell(path, width, height):
    """The picture as the browser shows it in a cell of width x height, and
    the rectangle (left, top, right, bottom) it covers there."""
    picture = Image.open(path).convert("RGBA")
    w, h = picture.size
    # Fitted like the browser does it: the side that limits is filled, the
    # other truncated.
    if w / h <= width / height:
        fw, fh = max(1, int(height * (w / h))), height
    else:
        fw, fh = width, max(1, int(width / (w / h)))
    shown = Image.new("RGBA", (width, height), CELL_BACKGROUND + (255,))
    left, top = (width - fw) // 2, (height - fh) // 2
    shown.alpha_composite(picture.resize((fw, fh), Image.BILINEAR, reducing_gap=None), (left, top))
    return numpy.asarray(shown.convert("RGB")), (left, top, left + fw, top + fh)


def union_areas(rects, i, rest):
    """The area the thumbnail i and each of rest cover together in a cell."""
    a, b = rects[i], rects[rest]
    area = lambda r: numpy.clip(r[..., 2] - r[..., 0], 0, None) * numpy.clip(r[..., 3] - r[..., 1], 0, None)
    overlap = numpy.stack([numpy.maximum(a[0], b[:, 0]), numpy.maximum(a[1], b[:, 1]),
                           numpy.minimum(a[2], b[:, 2]), numpy.minimum(a[3], b[:, 3])], axis=-1)
    return (area(a) + area(b) - area(overlap)).astype(numpy.float64)


def block_means(labs, block):
    count, height, width = labs.shape[:3]
    rows, columns = height // block, width // block
    means = labs[:, :rows * block, :columns * block].reshape(count, rows, block, columns, block, 3).mean(axis=(2, 4))
    return means.reshape(count, -1, 3).astype(numpy.float32), block * block


def near_twins(names, labs, rects, limit, blocks=(32, 8)):
    """Pairs (difference, a, b) with a mean difference below limit. Outside
    both thumbnails two cells are alike, so the sum of differences over the
    cell, divided by the area either covers, is the mean."""
    count = labs.shape[0]
    flat = labs.reshape(count, -1, 3)
    rects = numpy.array(rects, dtype=numpy.int64)
    # Within a block the mean of the differences is at least the difference
    # of the mean colours; summed over blocks this rules out most pairs
    # without comparing pixels: first with large blocks, then small ones.
    # (The means are kept in single precision: the bound is lowered a little
    # so that rounding never rules out a pair.)
    levels = [block_means(labs, b) for b in blocks]
    pairs = []
    for i in range(count - 1):
        close = numpy.arange(i + 1, count)
        areas = union_areas(rects, i, close)
        for means, weight in levels:
            bound = numpy.linalg.norm(means[close] - means[i], axis=2).sum(axis=1) * weight / areas
            keep = bound * 0.999 < limit
            close, areas = close[keep], areas[keep]
            if close.size == 0:
                break
        if close.size == 0:
            continue
        sums = numpy.linalg.norm(flat[close] - flat[i], axis=2).sum(axis=1)
        for j, total, area in zip(close, sums, areas):
            d = total / area
            if d < limit:
                pairs.append((float(d), names[i], names[j]))
    return sorted(pairs)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--snapshots", default=os.path.join(here, "..", "runtime", "Snapshots"))
    parser.add_argument("--cell", action="append", help="cell size WxH (default 96x64 and 240x120)")
    parser.add_argument("--limit", type=float, default=2.0)
    parser.add_argument("--show", type=int, default=20, help="pairs to print")
    args = parser.parse_args()

    files = sorted(f for f in os.listdir(args.snapshots) if f.endswith(".png"))
    if len(files) < 2:
        raise SystemExit("fewer than two snapshots in %s" % args.snapshots)
    names = [f[:-4] for f in files]
    failed = False
    for size in args.cell or ["96x64", "240x120"]:
        width, height = (int(v) for v in size.lower().split("x"))
        shown = [cell(os.path.join(args.snapshots, f), width, height) for f in files]
        labs = numpy.stack([to_lab(pixels) for pixels, _ in shown])
        pairs = near_twins(names, labs, [rect for _, rect in shown], args.limit)
        twins = {n for _, a, b in pairs for n in (a, b)}
        print("cell %dx%d: %d skins, %d pairs closer than delta E %.1f, %d skins with a near-twin" %
              (width, height, len(names), len(pairs), args.limit, len(twins)))
        for d, a, b in pairs[:args.show]:
            print("  %.2f  %s  %s" % (d, a, b))
        failed = failed or bool(pairs)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
