#!/usr/bin/env python3
"""Renders the snapshot picture of every shipped scheme into
runtime/Snapshots/<scheme>.png, so that a first start can ship real pictures.

The pictures are the designer's own: a batch gallery run of the built program,
in a throw-away home whose older-installation folder holds the shipped
schemes, takes each snapshot in its browser, and the pictures are read back
from that run's skin database. Needs a display: run under `xvfb-run -a` or let
the script start one.

    scripts/make-snapshots.py [--program build/bin] [--runtime runtime]
"""
import argparse
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile

GALLERY = "Shipped"


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "bin"))
    parser.add_argument("--runtime", default=os.path.join(here, "..", "runtime"))
    args = parser.parse_args()

    built = os.path.abspath(args.program)
    if not os.path.isfile(os.path.join(built, "Velliard")):
        raise SystemExit("no Velliard in %s: build the program first" % built)
    schemes = os.path.join(args.runtime, "Schemes")
    names = sorted(n[:-4] for n in os.listdir(schemes) if n.endswith(".kvs"))
    if not names:
        raise SystemExit("no schemes in %s" % schemes)

    with tempfile.TemporaryDirectory(prefix="snapshots.") as scratch:
        # A program folder without shipped schemes or snapshots, so that the
        # run renders every picture instead of finding the ones shipped.
        folder = os.path.join(scratch, "program")
        os.makedirs(os.path.join(folder, "Schemes"))
        for entry in os.listdir(built):
            source, target = os.path.join(built, entry), os.path.join(folder, entry)
            if entry in ("Schemes", "Snapshots"):
                continue
            if entry == "Velliard":
                # A copy, not a link: the program finds its folder through
                # its own file.
                try:
                    os.link(source, target)
                except OSError:
                    shutil.copy2(source, target)
            else:
                os.symlink(source, target)
        program = os.path.join(folder, "Velliard")
        data = os.path.join(scratch, "data")
        # With no older installation recorded, the program takes this folder
        # as its stand-in and the gallery run reads the schemes from it.
        legacy = os.path.join(data, "Quandor", "Tarnwick", "Legacy")
        shutil.copytree(schemes, os.path.join(legacy, "Schemes"))
        shutil.copytree(os.path.join(args.runtime, "Graphics"), os.path.join(legacy, "Graphics"))
        with open(os.path.join(legacy, "Schemes", GALLERY + ".gal"), "w", newline="") as f:
            f.write("".join(n + "\r\n" for n in names))
        env = dict(os.environ, HOME=os.path.join(scratch, "home"), XDG_DATA_HOME=data,
                   XDG_CONFIG_HOME=os.path.join(scratch, "config"), XDG_CACHE_HOME=os.path.join(scratch, "cache"))
        command = [program, "--gallery", GALLERY]
        if not env.get("DISPLAY"):
            command = ["xvfb-run", "-a"] + command
        subprocess.run(command, env=env, check=True, cwd=os.path.dirname(program))

        db = sqlite3.connect(os.path.join(data, "Quandor", "Tarnwick", "skins"))
        db.text_factory = bytes  # the pictures are stored as text bytes
        pictures = {name.decode(): snap for name, snap in db.execute("SELECT name, snapshot FROM Skins")}
        db.close()

    out = os.path.join(args.runtime, "Snapshots")
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    blank = []
    for name in names:
        snap = pictures.get(name)
        size = png_size(snap) if snap else None
        # A 16 x 16 picture is the blank one a failed capture leaves.
        if size is None or size == (16, 16):
            blank.append(name)
            continue
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(snap)
    if blank:
        raise SystemExit("%d schemes got no snapshot: %s" % (len(blank), ", ".join(blank[:20])))
    print("%d snapshots in %s" % (len(names), out))


if __name__ == "__main__":
    sys.exit(main())
