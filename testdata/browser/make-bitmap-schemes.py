#!/usr/bin/env python3
"""Makes a program folder with a bitmap scheme of a user's own for the
browser tests of the drop-down forms.

    make-bitmap-schemes.py <built program folder> <new program folder>

The new folder links to every entry of the built one, except "Schemes" and
"Graphics", which are folders of their own holding links to the built files
plus the scheme "TestBar": a bar with hover pictures of the advanced kind
(opening, separator and closing parts change beside a hovered item) and
pop-up backgrounds, and "TestColumn", a vertical bar whose opening, separator
and closing parts are a few pixels thin, and "TestSimple", the bar of "TestBar" with hover
pictures of the simple kind (the item alone). Its pictures are plain coloured PNG files, each
part in a colour of its own so that a test can tell them apart.

The browser tests share one such folder, and two runs of the tests may make it at once: each
file is written beside its place and renamed into it, and a link already made stays.
"""
import os
import struct
import sys
import zlib


def png(width, height, rgb, edge=None):
    """A PNG of one colour, with a one-pixel frame in `edge` when given."""
    rows = []
    for y in range(height):
        row = bytearray(b'\x00')
        for x in range(width):
            border = edge and (x in (0, width - 1) or y in (0, height - 1))
            row += bytes(edge if border else rgb) + b'\xff'
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b''.join(rows))) +
            chunk(b'IEND', b''))


# Part key, file, size, colour.
PARTS = [
    ('TopLevelOpen', 'testbar-open.png', (6, 26), (40, 60, 120)),
    ('TopLevelItem', 'testbar-item.png', (8, 26), (60, 90, 160)),
    ('TopLevelSeparator', 'testbar-separator.png', (2, 26), (20, 30, 60)),
    ('TopLevelClose', 'testbar-close.png', (6, 26), (40, 60, 120)),
    ('PopupOpen', 'testbar-popup-open.png', (150, 6), (200, 210, 235)),
    ('PopupItem', 'testbar-popup-item.png', (150, 4), (225, 232, 248)),
    ('PopupClose', 'testbar-popup-close.png', (150, 6), (200, 210, 235)),
    ('TopLevelOpenHover', 'testbar-open-hover.png', (6, 26), (200, 120, 30)),
    ('TopLevelCloseHover', 'testbar-close-hover.png', (6, 26), (200, 120, 30)),
    ('TopLevelItemHover', 'testbar-item-hover.png', (8, 26), (230, 150, 40)),
    ('TopLevelSeparatorLeftHover', 'testbar-separator-left.png', (2, 26), (200, 120, 30)),
    ('TopLevelSeparatorRightHover', 'testbar-separator-right.png', (2, 26), (200, 120, 30)),
]

# The vertical bar's parts: the pop-up backgrounds are the bar's.
COLUMN_PARTS = [
    ('TopLevelOpen', 'testcolumn-open.png', (40, 3), (40, 60, 120)),
    ('TopLevelItem', 'testcolumn-item.png', (40, 20), (60, 90, 160)),
    ('TopLevelSeparator', 'testcolumn-separator.png', (40, 1), (20, 30, 60)),
    ('TopLevelClose', 'testcolumn-close.png', (40, 3), (40, 60, 120)),
    ('TopLevelOpenHover', 'testcolumn-open-hover.png', (40, 3), (200, 120, 30)),
    ('TopLevelCloseHover', 'testcolumn-close-hover.png', (40, 3), (200, 120, 30)),
    ('TopLevelItemHover', 'testcolumn-item-hover.png', (40, 20), (230, 150, 40)),
    ('TopLevelSeparatorLeftHover', 'testcolumn-separator-left.png', (40, 1), (200, 120, 30)),
    ('TopLevelSeparatorRightHover', 'testcolumn-separator-right.png', (40, 1), (200, 120, 30)),
] + [p for p in PARTS if p[0].startswith('Popup')]

SCHEME = """[BitmapSchemeFileSettings]\r
Orientation=horizontal\r
HoverType=Advanced\r
PopupBitmaps=True\r
PopupOpenHeight=6\r
PopupLeftPadding=12\r
PopupRightPadding=6\r
PopupItemWidth=150\r
TopLevelMenuTransparency=False\r
TopLevelMinHorizontalMargin=8\r
[BitmapPaths]\r
"""


def link(source, target):
    try:
        os.symlink(source, target)
    except FileExistsError:
        pass


def link_entries(source, target):
    os.makedirs(target, exist_ok=True)
    for name in os.listdir(source):
        link(os.path.join(source, name), os.path.join(target, name))


def write(path, data):
    temporary = '%s.%d.tmp' % (path, os.getpid())
    with open(temporary, 'wb') as out:
        out.write(data)
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make-bitmap-schemes.py <built program folder> <new program folder>')
    built, program = (os.path.abspath(p) for p in sys.argv[1:])
    os.makedirs(program, exist_ok=True)
    for name in os.listdir(built):
        path = os.path.join(built, name)
        if name in ('Schemes', 'Graphics'):
            link_entries(path, os.path.join(program, name))
        else:
            link(path, os.path.join(program, name))
    graphics = os.path.join(program, 'Graphics')
    for _, file, (width, height), colour in PARTS + COLUMN_PARTS:
        write(os.path.join(graphics, file), png(width, height, colour))
    for name, parts, orientation, hover in (('TestBar', PARTS, 'horizontal', 'Advanced'),
                                            ('TestColumn', COLUMN_PARTS, 'vertical', 'Advanced'),
                                            ('TestSimple', PARTS, 'horizontal', 'Simple')):
        scheme = SCHEME.replace('Orientation=horizontal', 'Orientation=' + orientation)
        scheme = scheme.replace('HoverType=Advanced', 'HoverType=' + hover)
        scheme += ''.join('%s=%s\r\n' % (key, file) for key, file, _, _ in parts)
        write(os.path.join(program, 'Schemes', name + '.sbs'), scheme.encode('latin-1'))
    print(program)


if __name__ == '__main__':
    main()
