/*
 * Builds the button pictures from character tables in the source, so no image file is read at run
 * time. LoadButtonFace picks a table by number, FromRows walks it and Colour turns each character
 * into a pixel. ReplaceBitmapColor can then swap one colour, such as the ground, for another.
 * Nothing is cached: each call returns a bitmap of its own.
 */
#include "addin/ButtonFaces.h"

namespace addin {
namespace {

// One character per pixel.
Rgb Colour(char c) {
  switch (c) {
    case 'k': return {0, 0, 0};
    case 'w': return {255, 255, 255};
    case 'b': return {0, 0, 160};
    case 'g': return {0, 128, 0};
    case 'r': return {200, 0, 0};
    case 'y': return {240, 200, 0};
    // Every character without a case gives the ground, the '.' of the tables included, so a
    // mistyped letter shows as a hole and is not reported.
    default: return kLightGrey;
  }
}

// Bitmap 213.
const char* const kInsertFace[16] = {
    "................",
    "kkkkkkkkkkkkkk..",
    "kwwwwwwwwwwwwk..",
    "kwbbwbbbwbbwwk..",
    "kwwwwwwwwwwwwk..",
    "kkkkkkkkkkkkkk..",
    "kwwwwwwk........",
    "kwbbbbwk........",
    "kwwwwwwk...gg...",
    "kwbbbbwk...gg...",
    "kwwwwwwk.gggggg.",
    "kkkkkkkk.gggggg.",
    "...........gg...",
    "...........gg...",
    "................",
    "................",
};

// Bitmap 214.
const char* const kEditFace[16] = {
    "................",
    "kkkkkkkkkkkkkk..",
    "kwwwwwwwwwwwwk..",
    "kwbbwbbbwbbwwk..",
    "kwwwwwwwwwwwwk..",
    "kkkkkkkkkkkkkk..",
    "kwwwwwwk.....kk.",
    "kwbbbbwk....kyyk",
    "kwwwwwwk...kyyk.",
    "kwbbbbwk..kyyk..",
    "kwwwwwwk.kyyk...",
    "kkkkkkkkkyyk....",
    "........kwk.....",
    "........kk......",
    "................",
    "................",
};

// Bitmap 215.
const char* const kRemoveFace[16] = {
    "................",
    "kkkkkkkkkkkkkk..",
    "kwwwwwwwwwwwwk..",
    "kwbbwbbbwbbwwk..",
    "kwwwwwwwwwwwwk..",
    "kkkkkkkkkkkkkk..",
    "kwwwwwwk........",
    "kwbbbbwk.rr..rr.",
    "kwwwwwwk..rrrr..",
    "kwbbbbwk...rr...",
    "kwwwwwwk..rrrr..",
    "kkkkkkkk.rr..rr.",
    "................",
    "................",
    "................",
    "................",
};

// Bitmap 219.
const char* const kHelpFace[16] = {
    "................",
    ".....bbbbbb.....",
    "....bbbbbbbb....",
    "...bbb....bbb...",
    "...bbb....bbb...",
    "..........bbb...",
    ".........bbb....",
    "........bbb.....",
    ".......bbb......",
    ".......bbb......",
    ".......bbb......",
    "................",
    ".......bbb......",
    ".......bbb......",
    "................",
    "................",
};

// The parameter type fixes 16 rows at compile time, but not their length: each string needs at
// least 16 characters, as the loop reads row[0] to row[15] unchecked. Pixel (x, y) lands at y * 16
// + x; the first 'g' of kInsertFace, at x 11 in row 8, becomes pixel 139.
Bitmap FromRows(const char* const (&rows)[16]) {
  Bitmap bitmap{16, 16, {}};
  bitmap.pixels.reserve(16 * 16);
  for (const char* row : rows) {
    for (int x = 0; x < 16; ++x) bitmap.pixels.push_back(Colour(row[x]));
  }
  return bitmap;
}

}  // namespace

std::optional<Bitmap> LoadButtonFace(int bitmapId) {
  switch (bitmapId) {
    case 213: return FromRows(kInsertFace);
    case 214: return FromRows(kEditFace);
    case 215: return FromRows(kRemoveFace);
    case 219: return FromRows(kHelpFace);
    default: return std::nullopt;
  }
}

Bitmap ReplaceBitmapColor(const Bitmap& bitmap, Rgb from, Rgb to) {
  Bitmap copy = bitmap;
  for (Rgb& pixel : copy.pixels) {
    // The match is exact, so a near shade stays. With kLightGrey as `from` only the '.' pixels of
    // the faces change, since no letter maps to that grey.
    if (pixel == from) pixel = to;
  }
  return copy;
}

}  // namespace addin
