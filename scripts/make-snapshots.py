#!/usr/bin/env python3
"""Renders the snapshot picture of the shipped schemes into
runtime/Snapshots/<scheme>.png, so that a first start can ship real pictures.

The pictures are the designer's own: batch gallery runs of the built program,
in throw-away homes whose older-installation folder holds the schemes, take
each snapshot in the program's browser, and the pictures are read back from
those runs' skin databases. Needs a display: run under `xvfb-run -a` or let
the script start one per run.

Each picture carries the stamp of the scheme it shows (a text chunk "Scheme
CRC-32": the CRC-32 of the scheme's files, see scheme_stamp), so a rerun
renders only the schemes whose picture is missing or was made from other
files; --all renders every one again (after a change of the designer's
rendering). Snapshots of schemes that no longer exist are removed.

    scripts/make-snapshots.py [--program build/bin] [--runtime runtime] [--all] [--jobs N] [scheme ...]
"""
import argparse
import configparser
import io
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zlib

GALLERY = "Shipped"
STAMP_KEY = b"Scheme CRC-32"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_chunks(data):
    """(kind, body) of each chunk; None when the bytes are no PNG file."""
    if data[:8] != PNG_SIGNATURE:
        return None
    chunks, at = [], 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if at + 12 + length > len(data):
            return None
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
        if kind == b"IEND":
            return chunks
    return None


def png_bytes(chunks):
    out = [PNG_SIGNATURE]
    for kind, body in chunks:
        out.append(struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return b"".join(out)


def png_size(data):
    chunks = png_chunks(data)
    if not chunks or chunks[0][0] != b"IHDR":
        return None
    return struct.unpack(">II", chunks[0][1][:8])


def read_stamp(path):
    try:
        with open(path, "rb") as f:
            chunks = png_chunks(f.read())
    except OSError:
        return None
    for kind, body in chunks or []:
        if kind == b"tEXt" and body.startswith(STAMP_KEY + b"\0"):
            return body[len(STAMP_KEY) + 1:].decode("latin-1")
    return None


def scheme_stamp(schemes, graphics, name):
    """The CRC-32 of a scheme's files as the designer loads them: its .kvs
    file, then for a bitmap scheme its .sbs file and each picture that the
    .sbs file's [BitmapPaths] names, in byte order of their names; each as
    its name, a line feed, its length in decimal, a line feed and its bytes.
    Shipped bitmap schemes name their .sbs file after themselves."""
    def part(file_name, path):
        with open(path, "rb") as f:
            data = f.read()
        return file_name.encode() + b"\n" + str(len(data)).encode() + b"\n" + data

    parts = [part(name + ".kvs", os.path.join(schemes, name + ".kvs"))]
    sbs = os.path.join(schemes, name + ".sbs")
    if os.path.isfile(sbs):
        parts.append(part(name + ".sbs", sbs))
        ini = configparser.RawConfigParser(strict=False, interpolation=None)
        ini.optionxform = str
        with open(sbs, encoding="latin-1") as f:
            ini.read_file(f)
        pictures = sorted(set(ini["BitmapPaths"].values()) if ini.has_section("BitmapPaths") else [],
                          key=lambda n: n.encode())
        parts += [part(p, os.path.join(graphics, p)) for p in pictures]
    return "%08x" % (zlib.crc32(b"".join(parts)) & 0xFFFFFFFF)


def stamped(snapshot, stamp):
    """The picture stored compactly (Pillow's best lossless PNG, no alpha
    when it is opaque), with the stamp after its header."""
    from PIL import Image  # python3-pil
    picture = Image.open(io.BytesIO(snapshot))
    picture.load()
    if picture.mode == "RGBA" and picture.getextrema()[3] == (255, 255):
        picture = picture.convert("RGB")
    out = io.BytesIO()
    picture.save(out, "PNG", optimize=True)
    chunks = [c for c in png_chunks(out.getvalue()) if c[0] not in (b"tEXt", b"zTXt", b"iTXt", b"tIME")]
    chunks.insert(1, (b"tEXt", STAMP_KEY + b"\0" + stamp.encode("latin-1")))
    return png_bytes(chunks)


def program_folder(built, folder):
    """A program folder without shipped schemes, snapshots or skin database,
    so that the run renders every picture instead of finding the ones
    shipped."""
    os.makedirs(os.path.join(folder, "Schemes"))
    for entry in os.listdir(built):
        source, target = os.path.join(built, entry), os.path.join(folder, entry)
        if entry in ("Schemes", "Snapshots", "skins.db"):
            continue
        if entry == "Graphics":
            # The program's own pictures (arrows, scroll buttons); the run
            # writes each scheme's pictures beside them.
            os.makedirs(target)
            for picture in os.listdir(source):
                if os.path.isfile(os.path.join(source, picture)):
                    os.symlink(os.path.join(source, picture), os.path.join(target, picture))
        elif entry == "Velliard":
            # A copy, not a link: the program finds its folder through its
            # own file.
            try:
                os.link(source, target)
            except OSError:
                shutil.copy2(source, target)
        else:
            os.symlink(source, target)


def render(built, runtime, names, scratch, job=0):
    """Starts gallery run number `job` over `names`; returns (process,
    database path)."""
    folder = os.path.join(scratch, "program")
    program_folder(built, folder)
    data = os.path.join(scratch, "data")
    # With no older installation recorded, the program takes this folder as
    # its stand-in and the gallery run reads the schemes from it.
    legacy = os.path.join(data, "Quandor", "Tarnwick", "Legacy")
    os.makedirs(os.path.join(legacy, "Schemes"))
    schemes = os.path.join(runtime, "Schemes")
    for name in names:
        for ext in (".kvs", ".sbs"):
            if os.path.isfile(os.path.join(schemes, name + ext)):
                shutil.copy2(os.path.join(schemes, name + ext), os.path.join(legacy, "Schemes"))
    shutil.copytree(os.path.join(runtime, "Graphics"), os.path.join(legacy, "Graphics"))
    with open(os.path.join(legacy, "Schemes", GALLERY + ".gal"), "w", newline="") as f:
        f.write("".join(n + "\r\n" for n in names))
    os.makedirs(os.path.join(scratch, "tmp"))
    env = dict(os.environ, HOME=os.path.join(scratch, "home"), XDG_DATA_HOME=data,
               XDG_CONFIG_HOME=os.path.join(scratch, "config"), XDG_CACHE_HOME=os.path.join(scratch, "cache"),
               TMPDIR=os.path.join(scratch, "tmp"))
    command = [os.path.join(folder, "Velliard"), "--gallery", GALLERY]
    if not env.get("DISPLAY"):
        # Each run looks for a free display from a number of its own, so
        # that runs started together do not take the same one.
        command = ["xvfb-run", "-a", "-n", str(200 + 10 * job), "-s", "-screen 0 1280x1024x24"] + command
    log = open(os.path.join(scratch, "run.log"), "w")
    process = subprocess.Popen(command, env=env, cwd=folder, stdout=log, stderr=subprocess.STDOUT)
    return process, os.path.join(data, "Quandor", "Tarnwick", "skins")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "bin"))
    parser.add_argument("--runtime", default=os.path.join(here, "..", "runtime"))
    parser.add_argument("--all", action="store_true", help="render every picture, stamped or not")
    parser.add_argument("--jobs", type=int, default=1, help="gallery runs at a time")
    parser.add_argument("schemes", nargs="*", help="only these schemes")
    args = parser.parse_args()

    built = os.path.abspath(args.program)
    if not os.path.isfile(os.path.join(built, "Velliard")):
        raise SystemExit("no Velliard in %s: build the program first" % built)
    runtime = os.path.abspath(args.runtime)
    schemes = os.path.join(runtime, "Schemes")
    graphics = os.path.join(runtime, "Graphics")
    every = sorted(n[:-4] for n in os.listdir(schemes) if n.endswith(".kvs"))
    if not every:
        raise SystemExit("no schemes in %s" % schemes)
    unknown = set(args.schemes) - set(every)
    if unknown:
        raise SystemExit("no such schemes: %s" % ", ".join(sorted(unknown)))
    out = os.path.join(runtime, "Snapshots")
    os.makedirs(out, exist_ok=True)

    stamps = {n: scheme_stamp(schemes, graphics, n) for n in (args.schemes or every)}
    wanted = [n for n in sorted(stamps)
              if args.all or read_stamp(os.path.join(out, n + ".png")) != stamps[n]]
    pictures = {}
    if wanted:
        jobs = max(1, min(args.jobs, len(wanted)))
        with tempfile.TemporaryDirectory(prefix="snapshots.") as scratch:
            runs = []
            for j in range(jobs):
                part = wanted[j::jobs]
                folder = os.path.join(scratch, str(j))
                runs.append((part, folder) + render(built, runtime, part, folder, j))
            failed = []
            for part, folder, process, database in runs:
                if process.wait() != 0:
                    failed.append(folder)
                    continue
                db = sqlite3.connect(database)
                db.text_factory = bytes  # the pictures are stored as text bytes
                pictures.update((name.decode(), snap) for name, snap in db.execute("SELECT name, snapshot FROM Skins"))
                db.close()
            if failed:
                with open(os.path.join(failed[0], "run.log"), errors="replace") as log:
                    sys.stderr.write(log.read()[-4000:])
                raise SystemExit("%d of %d gallery runs failed" % (len(failed), len(runs)))

    blank = []
    for name in wanted:
        snap = pictures.get(name)
        size = png_size(snap) if snap else None
        # A 16 x 16 picture is the blank one a failed capture leaves.
        if size is None or size == (16, 16):
            blank.append(name)
            continue
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(stamped(snap, stamps[name]))
    removed = 0
    if not args.schemes:
        for entry in sorted(os.listdir(out)):
            if entry.endswith(".png") and entry[:-4] not in stamps:
                os.remove(os.path.join(out, entry))
                removed += 1
    if blank:
        raise SystemExit("%d schemes got no snapshot: %s" % (len(blank), ", ".join(blank[:20])))
    print("%d snapshots rendered, %d up to date, %d removed in %s" %
          (len(wanted), len(stamps) - len(wanted), removed, out))


if __name__ == "__main__":
    sys.exit(main())
