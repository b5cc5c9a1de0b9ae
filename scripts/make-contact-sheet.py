#!/usr/bin/env python3
"""Draws every shipped skin's snapshot into one contact sheet, each under its
name, so that the whole gallery can be reviewed at a glance. Uses ImageMagick's
montage (Debian package imagemagick).

    scripts/make-contact-sheet.py [--snapshots runtime/Snapshots] [--columns 10] sheet.png
"""
import argparse
import os
import shutil
import subprocess
import sys


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--snapshots", default=os.path.join(here, "..", "runtime", "Snapshots"))
    parser.add_argument("--columns", type=int, default=10)
    parser.add_argument("sheet")
    args = parser.parse_args()

    if shutil.which("montage") is None:
        raise SystemExit("montage not found: install the Debian package imagemagick")
    pictures = sorted(p for p in os.listdir(args.snapshots) if p.endswith(".png"))
    if not pictures:
        raise SystemExit("no snapshots in %s" % args.snapshots)
    # fonts-dejavu-core is among the packages the program needs anyway.
    command = ["montage", "-font", "DejaVu-Sans", "-pointsize", "11", "-label", "%t"]
    command += [os.path.join(args.snapshots, p) for p in pictures]
    command += ["-tile", "%dx" % args.columns, "-geometry", "260x120>+6+6", "-background", "#E8E8E8",
                "-title", "%d skins" % len(pictures), args.sheet]
    if subprocess.run(command).returncode != 0:
        raise SystemExit("montage failed")
    print("%d snapshots in %s" % (len(pictures), args.sheet))


if __name__ == "__main__":
    sys.exit(main())
