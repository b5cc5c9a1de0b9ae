// What the desktop's input methods see of a text window and what they show
// in it: the text around the caret (for reconversion, and for methods that
// rewrite the letters typed before the caret), and the text they compose,
// styled the way the method styles it.
//
// Surrounding text, the contract with the method:
//   window   the caret's line, at most kSurroundingBytes of the window's
//            text on either side of the caret, cut between characters only
//   text     always valid UTF-8: a byte outside a valid sequence is read as
//            its Windows-1252 character (one character for one byte), as
//            everywhere in the layer
//   caret    a byte offset into that text
//   delete   an offset from the caret and a count, both in characters of
//            that same text; a deletion reaching outside it is refused
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/Colour.h"
#include "platform/window/Geometry.h"

namespace platform::window {

class Canvas;

// How far, in bytes of the window's text, surrounding text reaches on
// either side of the caret: a sentence or two of any script, and a bounded
// copy per key.
constexpr std::size_t kSurroundingBytes = 1024;

// A text window's text and its caret, a byte offset into it.
struct CaretText {
  std::string text;
  int caret = 0;
};

struct SurroundingText {
  std::string text;  // valid UTF-8
  int caret = 0;     // byte offset into `text`
};

SurroundingText SurroundingOf(std::string_view text, int caret);

// The bytes [first, second) of `text` that deleting `count` characters
// starting `offset` characters from the caret takes, counted in the text
// SurroundingOf gives; nothing when they reach outside it or `count` is
// negative.
std::optional<std::pair<int, int>> SurroundingDeletion(std::string_view text, int caret, int offset, int count);

enum class CompositionUnderline { None, Single, Double, Low, Error };

// A stretch of the composed text the method styles one way (a clause: the
// one being converted usually gets colours of its own).
struct CompositionRun {
  int start = 0;  // byte offsets into the text, between characters
  int end = 0;
  CompositionUnderline underline = CompositionUnderline::None;
  std::optional<Colour> underlineColour;
  std::optional<Colour> foreground;
  std::optional<Colour> background;

  friend bool operator==(const CompositionRun& a, const CompositionRun& b) {
    return a.start == b.start && a.end == b.end && a.underline == b.underline &&
           a.underlineColour == b.underlineColour && a.foreground == b.foreground && a.background == b.background;
  }
};

// An input method's text being composed at the caret.
struct Composition {
  std::string text;  // empty: nothing is composed
  int cursor = 0;    // byte offset into `text`
  // In order, not overlapping. None: the method gave no styles, and the
  // whole text is underlined once so that it shows as not yet typed.
  std::vector<CompositionRun> runs;

  friend bool operator==(const Composition& a, const Composition& b) {
    return a.text == b.text && a.cursor == b.cursor && a.runs == b.runs;
  }
};

// The composition with its cursor and runs held inside the text, between
// characters, in order and apart; runs that style nothing are dropped.
Composition Checked(Composition composition);

// Paints the styles of `composition` over its text, already drawn at `at`
// in the canvas's font and in `text` on `background`: each run's
// background and colour, and its underline, with a pixel's gap between
// clauses. Colours the method gives are kept when they read well; where
// they do not, the text colour that does. The canvas's palette carries
// them into a dark or a high-contrast theme like every other colour.
void PaintComposition(Canvas& canvas, Point at, const Composition& composition, Colour text, Colour background);

// The colour of the caret at the composition's cursor: one that shows on
// the clause it stands in.
Colour CompositionCaretColour(const Composition& composition, Colour text, Colour background);

}  // namespace platform::window
