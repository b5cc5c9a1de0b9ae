#!/usr/bin/env python3
"""Makes the schemes that ship with the program and their catalogue.

Writes runtime/Schemes/*.kvs (through the make_schemes tool of the build, so
that the files are exactly what the designer writes), the .sbs files and part
pictures of the bitmap schemes under runtime/Graphics/<scheme>/, and the
catalogue runtime/kvsguid.tsv, kvstags.tsv and kvstaggroups.tsv.

Every look comes from a named palette; text must keep a contrast of at least
4.5:1 with whatever it is drawn on, and the script stops when one does not.
Guids are derived from the scheme names, so running it again gives the same
files.

    scripts/make-schemes.py [--tool build/samples/make_schemes] [--out runtime]
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

DEFAULT_GUID = "2B943C70A6E14C2991BF859C5377D5E5"
DEFAULT_SCHEME = "SlateLightFlat"

# name, colour family, base colour. The family is the word a user searches.
PALETTES = [
    ("Navy", "blue", "#1F3A68"), ("Royal", "blue", "#2851A3"), ("Azure", "blue", "#2F7FD8"),
    ("Sky", "blue", "#3D9AD1"), ("Steel", "blue", "#4A7AA6"), ("Ocean", "blue", "#1B6CA8"),
    ("Indigo", "violet", "#3F3D9E"), ("Teal", "cyan", "#12827B"), ("Turquoise", "cyan", "#1A9C9C"),
    ("Emerald", "green", "#1E8449"), ("Forest", "green", "#2E6B30"), ("Olive", "green", "#6B7B2A"),
    ("Lime", "green", "#5E9E12"), ("Mint", "green", "#2FA37A"), ("Gold", "yellow", "#B8860B"),
    ("Amber", "orange", "#D98A00"), ("Orange", "orange", "#D9620F"), ("Coral", "red", "#E0554A"),
    ("Red", "red", "#C0392B"), ("Crimson", "red", "#A4133C"), ("Maroon", "red", "#7A1F2B"),
    ("Rose", "pink", "#D23369"), ("Pink", "pink", "#E0569A"), ("Magenta", "purple", "#B5179E"),
    ("Plum", "purple", "#7D3C98"), ("Purple", "purple", "#6C3FB5"), ("Violet", "violet", "#8456D0"),
    ("Brown", "brown", "#7B4B2A"), ("Chocolate", "brown", "#5C3A21"), ("Sand", "brown", "#A88B5A"),
    ("Slate", "grey", "#4A5A6A"), ("Graphite", "grey", "#3A3F44"), ("Silver", "grey", "#7D8791"),
    ("Charcoal", "grey", "#2B2B2B"),
]

# Web-safe font lists, each ending in a generic family.
FONTS = [
    "Verdana, Geneva, Tahoma, sans-serif",
    "Arial, Helvetica, sans-serif",
    "Tahoma, Verdana, Segoe UI, sans-serif",
    "Trebuchet MS, Helvetica, sans-serif",
    "Georgia, Times New Roman, Times, serif",
    "Lucida Sans Unicode, Lucida Grande, sans-serif",
]

SIMPLE_STYLES = ["Flat", "Outlined", "Shadow", "Glow", "Translucent"]
BITMAP_SHAPES = ["Flat", "Gradient", "Glossy", "Rounded", "Tab", "Underline"]
VERTICAL_SHAPES = ["Flat", "Gradient", "Glossy", "Rounded"]

STYLE_TAGS = {
    "Flat": ["flat"], "Outlined": ["flat", "border"], "Shadow": ["shadow"], "Glow": ["glow"],
    "Translucent": ["transparent"], "Gradient": ["gradient"], "Glossy": ["glossy"],
    "Rounded": ["rounded"], "Tab": ["tab"], "Underline": ["underline", "flat"],
}

# Tags that mean the same to a searching user; every tag used must stand in a
# group, or the catalogue import drops it.
WORD_GROUPS = [
    ["flat", "plain", "minimal"], ["border", "outline", "frame"], ["shadow", "shade", "3d"],
    ["glow", "radiance", "neon"], ["transparent", "translucent", "opacity"], ["gradient", "fade"],
    ["glossy", "shiny", "gloss", "glass"], ["rounded", "round", "pill"], ["tab", "tabs"],
    ["underline", "underlined", "line"], ["horizontal", "bar"], ["vertical", "sidebar"],
    ["simple", "html"], ["bitmap", "image", "picture"], ["light", "bright", "pale"],
    ["dark", "night", "deep"], ["default", "standard"],
]

# Other words for a colour family.
FAMILY_SYNONYMS = {
    "grey": ["gray", "neutral"], "cyan": ["aqua"], "violet": ["lilac"], "yellow": ["golden"], "red": ["scarlet"],
    "orange": ["tangerine"], "pink": ["blush"], "purple": ["lavender"], "brown": ["earth"],
}


# --- colour -----------------------------------------------------------------

def rgb(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (1, 3, 5))


def hexc(c):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in c[:3])


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def lighten(c, t):
    return mix(c, WHITE, t)


def darken(c, t):
    return mix(c, BLACK, t)


def luminance(c):
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    # Measured on the colours as written: two hex digits a channel.
    a, b = rgb(hexc(a)), rgb(hexc(b))
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def readable(text, backgrounds):
    """The text colour moved towards white or black until it reads on every
    background (at least 4.5:1)."""
    first = WHITE if sum(luminance(b) for b in backgrounds) / len(backgrounds) < 0.18 else BLACK
    for towards in (first, BLACK if first == WHITE else WHITE):
        for step in range(21):
            c = tuple(round(v) for v in mix(text, towards, step / 20))
            if all(contrast(c, b) >= 4.5 for b in backgrounds):
                return c
    return None


def must_read(text, backgrounds):
    c = readable(text, backgrounds)
    if c is None:
        raise SystemExit("no readable text colour on %s" % [hexc(b) for b in backgrounds])
    return c


def check(name, text, backgrounds):
    for b in backgrounds:
        ratio = contrast(text, b)
        if ratio < 4.5:
            raise SystemExit("%s: contrast %.2f of %s on %s is below 4.5" % (name, ratio, hexc(text), hexc(b)))


# --- pictures ---------------------------------------------------------------

def png(width, height, pixels):
    """pixels: rows of (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(v for px in row for v in (int(round(px[0])), int(round(px[1])),
                                                               int(round(px[2])), int(round(px[3]))))
                   for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def picture(width, height, shade):
    """shade(x, y) -> (r, g, b, a)."""
    return [[shade(x, y) for x in range(width)] for y in range(height)]


def corner_alpha(x, y, w, h, radius, left, right, top=True, bottom=True):
    """Coverage of a rounded rectangle's corner, antialiased."""
    cx = cy = None
    if left and x < radius:
        cx = radius - 0.5
    elif right and x >= w - radius:
        cx = w - radius - 0.5
    if top and y < radius:
        cy = radius - 0.5
    elif bottom and y >= h - radius:
        cy = h - radius - 0.5
    if cx is None or cy is None:
        return 1.0
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    return max(0.0, min(1.0, radius - d + 0.5))


class Look:
    """The colours of one bitmap scheme: the fill of a row y of a part, normal
    or hovered."""

    def __init__(self, shape, base, height, hover):
        self.shape, self.base, self.h, self.hover = shape, base, height, hover

    def fill(self, y, hovered):
        c = self.hover if hovered else self.base
        t = y / max(1, self.h - 1)
        if self.shape == "Gradient":
            return mix(lighten(c, 0.28), darken(c, 0.12), t)
        if self.shape == "Glossy":
            if t < 0.5:
                return mix(lighten(c, 0.45), lighten(c, 0.2), t * 2)
            return mix(darken(c, 0.05), c, (t - 0.5) * 2)
        if self.shape == "Rounded":
            return mix(lighten(c, 0.15), darken(c, 0.08), t)
        if self.shape == "Tab":
            return lighten(c, 0.08 * (1 - t)) if hovered else c
        if self.shape == "Underline":
            paper = lighten(self.base, 0.9)
            band = 3
            if y >= self.h - band:
                return self.base if hovered else lighten(self.base, 0.55)
            return lighten(self.base, 0.75) if hovered else paper
        return c  # Flat

    def text_backgrounds(self, hovered):
        # The text sits in the middle rows of an item.
        top, bottom = self.h * 3 // 10, self.h - self.h * 3 // 10
        return [self.fill(y, hovered) for y in range(top, bottom)]


def bar_parts(look, vertical, width):
    """The top bar's pictures: name -> (w, h, pixels)."""
    h = look.h
    edge = 10 if look.shape in ("Rounded", "Tab") else 4
    parts = {}
    for hovered in (False, True):
        suffix = "_hover" if hovered else ""
        line = darken(look.base, 0.35)

        def body(x, y, w, left=False, right=False):
            c = look.fill(y, hovered)
            a = 1.0
            if look.shape == "Rounded":
                a = corner_alpha(x, y, w, h, 8, left, right)
            elif look.shape == "Tab":
                a = corner_alpha(x, y, w, h, 6, left, right, bottom=False)
            if look.shape in ("Flat", "Gradient") and y == h - 1:
                c = line
            return (c[0], c[1], c[2], 255 * a)

        def cap(x, y, row, top):
            # The top or bottom end of a vertical bar, in the colour of the
            # item row it meets; rounded bars round it.
            c = look.fill(row, hovered)
            a = 1.0
            if look.shape == "Rounded":
                a = corner_alpha(x, y, width, edge, 8, True, True, top=top, bottom=not top)
            return (c[0], c[1], c[2], 255 * a)

        if vertical:
            parts["open" + suffix] = (width, edge, picture(width, edge, lambda x, y: cap(x, y, 0, True)))
            parts["item" + suffix] = (width, h, picture(width, h, lambda x, y: body(x, y, width)))
            parts["close" + suffix] = (width, edge, picture(width, edge, lambda x, y: cap(x, y, h - 2, False)))
        else:
            parts["open" + suffix] = (edge, h, picture(edge, h, lambda x, y: body(x, y, edge, left=True)))
            parts["item" + suffix] = (8, h, picture(8, h, lambda x, y: body(x, y, 8)))
            parts["close" + suffix] = (edge, h, picture(edge, h, lambda x, y: body(x, y, edge, right=True)))
    sep = darken(look.base, 0.3) if look.shape != "Underline" else lighten(look.base, 0.6)
    light = lighten(look.base, 0.35)
    if vertical:
        parts["separator"] = (width, 1, picture(width, 1, lambda x, y: sep + (255,)))
        parts["separator_left_hover"] = parts["separator_right_hover"] = parts["separator"]
    elif look.shape == "Tab":
        # A gap between two tabs: the right edge of the tab before it, the
        # page showing through, the left edge of the tab after it.
        def gap(before_hovered, after_hovered):
            def shade(x, y):
                if x <= 2:
                    c, a = look.fill(y, before_hovered), corner_alpha(x, y, 3, h, 3, False, True, bottom=False)
                elif x >= 5:
                    c, a = look.fill(y, after_hovered), corner_alpha(x - 5, y, 3, h, 3, True, False, bottom=False)
                else:
                    c, a = look.base, (1.0 if y == h - 1 else 0.0)
                return (c[0], c[1], c[2], 255 * a)
            return (8, h, picture(8, h, shade))
        parts["separator"] = gap(False, False)
        parts["separator_left_hover"] = gap(False, True)
        parts["separator_right_hover"] = gap(True, False)
    else:
        parts["separator"] = (2, h, picture(2, h, lambda x, y: (sep if x == 0 else light) + (255,)))
        # Beside a hovered item the separator takes the hovered fill on the
        # item's side: the right column left of it, the left column right of it.
        for side, name in ((1, "separator_left_hover"), (0, "separator_right_hover")):
            parts[name] = (2, h, picture(2, h, lambda x, y, s=side: (look.fill(y, True) if x == s else sep) + (255,)))
    return parts


def popup_parts(look, width, paper):
    edge = 4
    border = darken(look.base, 0.2)

    return {
        "popup_open": (width, edge, picture(width, edge, lambda x, y: (border if y == 0 else paper) + (255,))),
        "popup_item": (width, 24, picture(width, 24, lambda x, y: (border if x in (0, width - 1) else paper) + (255,))),
        "popup_close": (width, edge, picture(width, edge, lambda x, y: (border if y == edge - 1 else paper) + (255,))),
    }


# --- schemes ----------------------------------------------------------------

def level_fields(top, popup, font):
    """Fields of every level entry: entries 0 and 1 are the top level, the
    rest the pop-up levels. Each of top/popup: (text, hover text, hover bg, bg)."""
    fields = {"topFontFace": font, "popupFontFace": font}
    for k in range(20):
        fields["fontFaceLists[%d]" % k] = font
        text, hover_text, hover_bg, bg = top if k < 2 else popup
        fields["colors[%d]" % (k * 3)] = hexc(text)
        fields["colors[%d]" % (k * 3 + 1)] = hexc(hover_text)
        fields["colors[%d]" % (k * 3 + 2)] = hexc(hover_bg)
        fields["bgColors[%d]" % k] = hexc(bg)
    return fields


def guid(name):
    return hashlib.md5(("velliard scheme " + name).encode()).hexdigest().upper()


def simple_scheme(index, palette, mode, style, vertical):
    pname, family, base_hex = palette
    base = rgb(base_hex)
    if mode == "Light":
        top_bg, popup_bg = lighten(base, 0.86), WHITE
        hover_bg = base
        text = darken(base, 0.55)
    else:
        top_bg, popup_bg = darken(base, 0.25) if luminance(base) > 0.08 else base, darken(base, 0.4)
        hover_bg = lighten(base, 0.35)
        text = lighten(base, 0.9)
    if style == "Translucent":
        # Tinted see-through pop-ups, so that the look differs on a plain page too.
        popup_bg = lighten(base, 0.72) if mode == "Light" else darken(base, 0.15)
    top_text = must_read(text, [top_bg])
    popup_text = must_read(text, [popup_bg])
    hover_text = must_read(WHITE if luminance(hover_bg) < 0.3 else BLACK, [hover_bg])
    name = "%s%s%s%s" % (pname, mode, style, "Vertical" if vertical else "")
    check(name, top_text, [top_bg])
    check(name, popup_text, [popup_bg])
    check(name, hover_text, [hover_bg])
    font = FONTS[index % len(FONTS)]
    fields = level_fields((top_text, hover_text, hover_bg, top_bg), (popup_text, hover_text, hover_bg, popup_bg), font)
    border = darken(base, 0.3) if mode == "Light" else lighten(base, 0.15)
    fields.update({
        "skinName": name, "orientation": 1 if vertical else 0,
        "fontSizes[0]": "12px", "fontSizes[1]": "12px" if index % 3 else "13px",
        "topFontStyle": 1 if index % 4 == 1 else 0, "popupFontStyle": 0,
        "topVerticalPadding": 6 if vertical else 5, "topItemSpacing": 14, "itemPadding": 5,
        "popupMenuWidth": 160, "topUnderlineLinks": 0, "popupUnderlineLinks": 0,
        "popupBorderSize": 1, "popupBorderColor": hexc(border),
        "topBorderSize": 0, "topBorderColor": hexc(border),
        "arrowStyle": 2 if mode == "Dark" else 0, "topShowArrows": 1,
    })
    for k in range(2, 20):
        fields["fontSizes[%d]" % k] = "12px"
    if style == "Outlined":
        fields.update({"topBorderSize": 1, "popupItemSeparators": 1, "topItemSeparators": 1})
    elif style == "Shadow":
        fields.update({"shadowOn": 1, "shadowSize": 4, "shadowColor": "#555555" if mode == "Light" else "#000000"})
    elif style == "Glow":
        halo = base if mode == "Light" else lighten(base, 0.45)
        fields.update({"glowOn": 1, "glowSize": 8, "glowColor": hexc(halo)})
    elif style == "Translucent":
        fields.update({"popupOpacity": 85, "topOpacity": 92, "popupBorderSize": 0, "popupItemSeparators": 1})
    tags = [pname.lower(), mode.lower(), "vertical" if vertical else "horizontal", "simple"]
    tags += STYLE_TAGS[style]
    return name, fields, tags


def bitmap_scheme(index, palette, shape, vertical, graphics):
    pname, family, base_hex = palette
    base = rgb(base_hex)
    name = ("ver_" if vertical else "") + pname + shape
    # The text colour is drawn by the plug-in onto the pictures: it must read
    # on every row it can fall on, hovered or not. A base too mid-toned for
    # either white or dark text is deepened until one reads.
    original = base
    found = None
    for depth in range(24):
        base = darken(original, 0.06 * (depth // 2)) if depth % 2 == 0 else lighten(original, 0.06 * (depth // 2 + 1))
        look = Look(shape, base, 30, base)
        plain_bg = look.text_backgrounds(False)
        start = darken(base, 0.7) if luminance(plain_bg[len(plain_bg) // 2]) > 0.3 else WHITE
        top_text = readable(start, plain_bg)
        if top_text is None:
            continue
        # A hovered item turns clearly lighter or darker, its text taking
        # whichever colour reads there.
        shifts = (lighten(base, 0.4), darken(base, 0.4))
        for hover in sorted(shifts, key=lambda c: -abs(luminance(c) - luminance(base))):
            look.hover = hover
            hover_bgs = look.text_backgrounds(True)
            hover_start = WHITE if luminance(hover_bgs[len(hover_bgs) // 2]) < 0.18 else darken(base, 0.7)
            hover_text = readable(hover_start, hover_bgs)
            if hover_text is not None:
                found = look
                break
        if found:
            break
    if not found:
        raise SystemExit("%s: no readable text colour" % name)
    check(name, top_text, plain_bg)
    check(name, hover_text, hover_bgs)
    paper = lighten(base, 0.92)
    popup_hover = base if luminance(base) < 0.2 else darken(base, 0.3)
    popup_text = must_read(darken(base, 0.6), [paper])
    popup_hover_text = must_read(WHITE, [popup_hover])
    check(name, popup_text, [paper])
    check(name, popup_hover_text, [popup_hover])

    width = 160
    parts = bar_parts(look, vertical, width)
    parts.update(popup_parts(look, 170, paper))
    folder = os.path.join(graphics, name)
    os.makedirs(folder, exist_ok=True)
    pictures = hashlib.md5()
    for part, (w, h, px) in sorted(parts.items()):
        data = png(w, h, px)
        pictures.update(data)
        with open(os.path.join(folder, part + ".png"), "wb") as f:
            f.write(data)
    # The pictures make most of a bitmap look; the check of alike looks sees them.
    digest = pictures.hexdigest()

    keys = {
        "TopLevelOpen": "open", "TopLevelItem": "item", "TopLevelSeparator": "separator",
        "TopLevelClose": "close", "PopupOpen": "popup_open", "PopupItem": "popup_item",
        "PopupClose": "popup_close", "TopLevelOpenHover": "open_hover", "TopLevelCloseHover": "close_hover",
        "TopLevelItemHover": "item_hover", "TopLevelSeparatorLeftHover": "separator_left_hover",
        "TopLevelSeparatorRightHover": "separator_right_hover",
    }
    settings = [
        ("Orientation", "vertical" if vertical else "horizontal"), ("HoverType", "Advanced"),
        ("PopupBitmaps", "True"), ("TopLevelItemWidth", str(width) if vertical else "0"),
        ("TopLevelItemHeight", "30"), ("PopupItemWidth", "170"), ("PopupOpenHeight", "4"),
        ("PopupLeftPadding", "10"), ("PopupRightPadding", "6"),
        ("TopLevelSepWidth", str(parts["separator"][0])), ("TopLevelOpenWidth", str(parts["open"][0])),
        ("TopLevelCloseWidth", str(parts["close"][0])), ("TopLevelVAlign", "Middle"),
        ("TopLevelMinHorizontalMargin", "16" if not vertical else "12"),
        ("TopLevelMenuTrueColor", "True"), ("TopLevelMenuTransparency", "True"),
    ]
    sbs = "[BitmapSchemeFileSettings]\r\n" + "".join("%s=%s\r\n" % kv for kv in settings)
    sbs += "\r\n[BitmapPaths]\r\n" + "".join("%s=%s/%s.png\r\n" % (k, name, v) for k, v in keys.items())

    font = FONTS[index % len(FONTS)]
    border = darken(base, 0.2)
    fields = level_fields((top_text, hover_text, popup_hover, base),
                          (popup_text, popup_hover_text, popup_hover, paper), font)
    fields.update({
        "skinName": name, "hasBitmapScheme": 1, "topGenerationMethod": 1, "popupBitmapBackground": 1,
        "orientation": 1 if vertical else 0,
        "fontSizes[0]": "12px", "fontSizes[1]": "12px", "topFontStyle": 1 if shape in ("Glossy", "Tab") else 0,
        "popupFontStyle": 0, "antiAlias": 1, "topVerticalPadding": 4, "topItemSpacing": 14, "itemPadding": 5,
        "popupMenuWidth": 170, "popupBorderSize": 1, "popupBorderColor": hexc(border),
        "topBorderSize": 0, "topUnderlineLinks": 0, "popupUnderlineLinks": 0, "topShowArrows": 1,
        "arrowStyle": 0,
    })
    for k in range(2, 20):
        fields["fontSizes[%d]" % k] = "12px"
    tags = [pname.lower(), "dark" if luminance(base) < 0.2 else "light",
            "vertical" if vertical else "horizontal", "bitmap"] + STYLE_TAGS[shape]
    return name, fields, tags, sbs, digest


def tag_groups(palettes):
    # A scheme is tagged with its palette's name only; the group of that name
    # adds the family and its other spellings, and not the family's other
    # palettes ("azure" finds no navy scheme, "blue" finds both).
    groups = [list(g) for g in WORD_GROUPS]
    for pname, family, _ in palettes:
        words = [pname.lower(), family] + FAMILY_SYNONYMS.get(family, [])
        groups.append(sorted(set(words), key=words.index))
    for g in groups:
        # The catalogue reader takes a group of two tags or more.
        if len(set(g)) < 2:
            raise SystemExit("tag group %s joins nothing" % g)
    return groups


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(here, "..", "build", "samples", "make_schemes"))
    parser.add_argument("--out", default=os.path.join(here, "..", "runtime"))
    args = parser.parse_args()
    if not os.path.isfile(args.tool):
        raise SystemExit("%s not found: build the make_schemes target first" % args.tool)

    schemes_dir = os.path.join(args.out, "Schemes")
    graphics = os.path.join(args.out, "Graphics")
    os.makedirs(schemes_dir, exist_ok=True)
    os.makedirs(graphics, exist_ok=True)
    # Start clean, keeping what is not ours (the gallery template).
    for entry in os.listdir(schemes_dir):
        if entry.endswith((".kvs", ".sbs")):
            os.remove(os.path.join(schemes_dir, entry))
    # A folder with an item picture holds a bitmap scheme of an earlier run.
    for entry in os.listdir(graphics):
        path = os.path.join(graphics, entry)
        if os.path.isfile(os.path.join(path, "item.png")):
            shutil.rmtree(path)

    plan, catalogue, pictures = [], [], {}
    index = 0
    for p in PALETTES:
        for mode in ("Light", "Dark"):
            for style in SIMPLE_STYLES:
                for vertical in (False, True):
                    name, fields, tags = simple_scheme(index, p, mode, style, vertical)
                    plan.append((name, fields))
                    catalogue.append((name, tags))
                    index += 1
    for p in PALETTES:
        for shape in BITMAP_SHAPES:
            for vertical in (False, True):
                if vertical and shape not in VERTICAL_SHAPES:
                    continue
                name, fields, tags, sbs, digest = bitmap_scheme(index, p, shape, vertical, graphics)
                pictures[name] = digest
                with open(os.path.join(schemes_dir, name + ".sbs"), "w", newline="") as f:
                    f.write(sbs)
                plan.append((name, fields))
                catalogue.append((name, tags))
                index += 1

    names = [n for n, _ in plan]
    if len(set(n.lower() for n in names)) != len(names):
        raise SystemExit("two schemes share a name")
    looks = set()
    for name, fields in plan:
        look = (pictures.get(name),) + tuple(sorted((k, v) for k, v in fields.items() if k != "skinName"))
        if look in looks:
            raise SystemExit("%s looks like another scheme" % name)
        looks.add(look)

    with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False) as f:
        for name, fields in plan:
            f.write(name + "".join("\t%s=%s" % kv for kv in sorted(fields.items())) + "\n")
        plan_path = f.name
    try:
        subprocess.run([args.tool, plan_path, schemes_dir], check=True)
    finally:
        os.remove(plan_path)

    if DEFAULT_SCHEME not in names:
        raise SystemExit("the default scheme %s is missing" % DEFAULT_SCHEME)
    with open(os.path.join(args.out, "kvsguid.tsv"), "w", newline="") as f:
        for name in sorted(names):
            f.write("%s.kvs\t%s\n" % (name, DEFAULT_GUID if name == DEFAULT_SCHEME else guid(name)))
    with open(os.path.join(args.out, "kvstags.tsv"), "w", newline="") as f:
        for name, tags in sorted(catalogue):
            if name == DEFAULT_SCHEME:
                tags = tags + ["default"]
            f.write("%s.kvs\t%s\n" % (name, "\t".join(sorted(set(tags)))))
    groups = tag_groups(PALETTES)
    grouped = {t for g in groups for t in g}
    missing = {t for _, tags in catalogue for t in tags} - grouped
    if missing:
        raise SystemExit("tags in no group: %s" % sorted(missing))
    with open(os.path.join(args.out, "kvstaggroups.tsv"), "w", newline="") as f:
        for g in groups:
            f.write("\t".join(g) + "\n")
    simple = sum(1 for _, t in catalogue if "simple" in t)
    print("%d schemes: %d simple, %d bitmap" % (len(names), simple, len(names) - simple))


if __name__ == "__main__":
    sys.exit(main())
