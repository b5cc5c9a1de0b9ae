#include "platform/window/InputMethodText.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/Palette.h"
#include "platform/text/Utf8.h"
#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"

namespace platform::window {
namespace {

TEST(SurroundingText, TheCaretsLineAroundItInValidUtf8) {
  struct Case {
    const char* name;
    std::string text;
    int caret;
    std::string want;
    int wantCaret;
  };
  const std::string e = "\xc3\xa9";  // two bytes
  const Case cases[] = {
      {"whole line", "caf" + e + " noir", 5, "caf" + e + " noir", 5},
      {"caret past the end", "abc", 99, "abc", 3},
      {"caret before the start", "abc", -4, "abc", 0},
      // Inside a character the caret stands after it.
      {"caret inside a character", "a" + e + "b", 2, "a" + e + "b", 3},
      {"lines of their own", "one\r\ntwo\r\nthree", 7, "two", 2},
      {"caret at a line's end", "one\r\ntwo", 3, "one", 3},
      {"empty line", "a\r\n\r\nb", 3, "", 0},
      // Bytes that are no UTF-8 are their Windows-1252 characters; a zero
      // byte would end a C string.
      {"stray bytes", std::string("a\x80\xff", 3) + std::string(1, '\0') + "b", 4,
       "a\xe2\x82\xac\xc3\xbf\xef\xbf\xbd" "b", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SurroundingText s = SurroundingOf(c.text, c.caret);
    EXPECT_EQ(s.text, c.want);
    EXPECT_EQ(s.caret, c.wantCaret);
  }
}

TEST(SurroundingText, ALongLineIsCutBetweenCharactersNearTheCaret) {
  // Three-byte characters: no cut at kSurroundingBytes falls between two.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "\xe6\x97\xa5";
  const int caret = 3 * 1000;
  const SurroundingText s = SurroundingOf(text, caret);
  EXPECT_TRUE(text::IsValidUtf8(s.text));
  EXPECT_LE(s.text.size(), 2 * kSurroundingBytes);
  EXPECT_GE(s.text.size(), 2 * kSurroundingBytes - 6);
  EXPECT_EQ(s.text.size() % 3, 0u);
  EXPECT_EQ(s.caret % 3, 0);
  EXPECT_GE(static_cast<std::size_t>(s.caret), kSurroundingBytes - 3);
  EXPECT_LE(static_cast<std::size_t>(s.caret), kSurroundingBytes);
  // What it shows is what the window holds there.
  const std::size_t from = static_cast<std::size_t>(caret - s.caret);
  EXPECT_EQ(text.substr(from, s.text.size()), s.text);
}

TEST(SurroundingText, DeletionsCountCharactersFromTheCaretAndStayInsideWhatWasShown) {
  struct Case {
    const char* name;
    std::string text;
    int caret, offset, count;
    std::optional<std::pair<int, int>> want;
  };
  const std::string e = "\xc3\xa9";
  const Case cases[] = {
      {"the letter before", "caf" + e, 5, -1, 1, std::make_pair(3, 5)},
      {"two after", "ab" + e + "cd", 2, 0, 2, std::make_pair(2, 5)},
      {"nothing", "abc", 1, 0, 0, std::make_pair(1, 1)},
      {"the whole line", "x\r\nabc\r\ny", 4, -1, 3, std::make_pair(3, 6)},
      {"before the text", "abc", 1, -2, 1, std::nullopt},
      {"past the end", "abc", 1, 0, 3, std::nullopt},
      {"into the line before", "x\r\nabc", 3, -1, 1, std::nullopt},
      {"a negative count", "abc", 2, 0, -1, std::nullopt},
      {"offsets at the limits of int", "abc", 1, -2147483647 - 1, 2147483647, std::nullopt},
      // A stray byte is a character of its own, as the method was shown.
      {"a stray byte", std::string("a\x80") + "b", 2, -1, 1, std::make_pair(1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SurroundingDeletion(c.text, c.caret, c.offset, c.count), c.want);
  }
  // Far from the caret in a long line: outside the part shown.
  const std::string longLine(3 * kSurroundingBytes, 'a');
  const int caret = static_cast<int>(2 * kSurroundingBytes);
  EXPECT_TRUE(SurroundingDeletion(longLine, caret, -static_cast<int>(kSurroundingBytes), 1));
  EXPECT_FALSE(SurroundingDeletion(longLine, caret, -static_cast<int>(kSurroundingBytes) - 1, 1));
}

CompositionRun Clause(int start, int end, CompositionUnderline u) {
  CompositionRun r;
  r.start = start;
  r.end = end;
  r.underline = u;
  return r;
}

TEST(CompositionCheck, CursorAndRunsStayInsideTheTextBetweenCharactersAndInOrder) {
  using U = CompositionUnderline;
  const std::string ni = "\xe3\x81\xab", hon = "\xe6\x97\xa5";  // three bytes each
  Composition c;
  c.text = ni + hon;
  c.cursor = 4;  // inside the second character
  CompositionRun coloured = Clause(5, 100, U::None);
  coloured.background = Colour::Rgb(0, 0, 128);
  c.runs = {coloured, Clause(-3, 1, U::Double), Clause(2, 4, U::Single), Clause(4, 4, U::Low), Clause(0, 6, U::None)};
  const Composition checked = Checked(c);
  EXPECT_EQ(checked.cursor, 6);
  // Sorted, snapped forward to whole characters, overlaps cut off; the
  // empty and the unstyled dropped.
  EXPECT_EQ(checked.runs, (std::vector<CompositionRun>{Clause(0, 3, U::Double), Clause(3, 6, U::Single)}));
  // A clause of colours alone counts.
  coloured.start = 3;
  c.runs = {Clause(0, 3, U::Single), coloured};
  CompositionRun wantColoured = coloured;
  wantColoured.end = 6;
  EXPECT_EQ(Checked(c).runs, (std::vector<CompositionRun>{Clause(0, 3, U::Single), wantColoured}));

  // Bytes that are no UTF-8 are repaired; the styles given for them go.
  c.text = "a\xff";
  c.cursor = 99;
  const Composition repaired = Checked(c);
  EXPECT_EQ(repaired.text, "a\xc3\xbf");
  EXPECT_EQ(repaired.cursor, 3);
  EXPECT_TRUE(repaired.runs.empty());

  // A method that never stops composing costs a bounded amount.
  c.text = std::string(100000, 'x');
  c.runs = {Clause(0, 100000, U::Single)};
  const Composition cut = Checked(c);
  EXPECT_LE(cut.text.size(), 4096u);
  ASSERT_EQ(cut.runs.size(), 1u);
  EXPECT_EQ(cut.runs[0].end, static_cast<int>(cut.text.size()));
}

class PaintedComposition : public ::testing::Test {
 protected:
  static constexpr Colour kPaper = Colour::Rgb(255, 255, 255);
  static constexpr Colour kInk = Colour::Rgb(0, 0, 0);

  // Paints `c` as a field does, and tells the colours found per column of
  // each run: whether any pixel of the row band has `colour`.
  void Paint(const Composition& c) {
    canvas_.FillSolidRect({0, 0, 300, 40}, kPaper);
    canvas_.SetFont(Font());
    canvas_.SetTextColour(kInk);
    canvas_.SetBackgroundMode(BackgroundMode::Transparent);
    canvas_.TextOut({10, 5}, c.text);
    PaintComposition(canvas_, {10, 5}, c, kInk, kPaper);
  }
  int Height() { return canvas_.TextMetrics().height; }
  int X(const std::string& text, int bytes) {
    return 10 + (bytes == 0 ? 0 : canvas_.TextExtent(std::string_view(text).substr(0, bytes)).width);
  }
  bool RowHas(int y, int from, int to, Colour colour) {
    for (int x = from; x < to; ++x) {
      if (canvas_.PixelAt({x, y}) == colour.ToArgb()) return true;
    }
    return false;
  }
  int Count(int y, int from, int to, Colour colour) {
    int n = 0;
    for (int x = from; x < to; ++x) n += canvas_.PixelAt({x, y}) == colour.ToArgb() ? 1 : 0;
    return n;
  }

  Canvas canvas_{Size{300, 40}};
};

TEST_F(PaintedComposition, EachClauseShowsItsOwnUnderlineAndTheConvertedOneItsColours) {
  Composition c;
  c.text = "abcd efgh";
  CompositionRun first = Clause(0, 4, CompositionUnderline::Single);
  CompositionRun converted = Clause(4, 9, CompositionUnderline::Double);
  converted.background = Colour::Rgb(0, 0, 160);
  // Given without a foreground: dark text on dark blue would not read.
  c.runs = {first, converted};
  Paint(c);
  const int bottom = 5 + Height() - 1;
  const int xa = X(c.text, 0), xm = X(c.text, 4), xb = X(c.text, 9);
  const Colour white = Colour::Rgb(255, 255, 255);
  // The first clause: one line, not two, in the text's colour.
  EXPECT_EQ(Count(bottom - 1, xa, xm, kInk), xm - xa);
  EXPECT_FALSE(RowHas(bottom - 2, xa, xm, kInk));
  EXPECT_FALSE(RowHas(bottom, xa, xm, kInk));
  // The converted one: its background, text that reads on it, two lines.
  EXPECT_GT(Count(6, xm + 1, xb, Colour::Rgb(0, 0, 160)), (xb - xm) / 2);
  bool lightText = false;
  for (int y = 5; y < bottom - 2; ++y) lightText = lightText || RowHas(y, xm, xb, white);
  EXPECT_TRUE(lightText);
  EXPECT_EQ(Count(bottom - 2, xm + 1, xb, white), xb - xm - 1);
  EXPECT_EQ(Count(bottom, xm + 1, xb, white), xb - xm - 1);
  // A gap where the clauses meet.
  EXPECT_NE(canvas_.PixelAt({xm, bottom}), white.ToArgb());
  // A caret in the converted clause stands out from its background.
  c.cursor = 4;
  EXPECT_EQ(CompositionCaretColour(c, kInk, kPaper), white);
}

TEST_F(PaintedComposition, WithoutStylesTheWholeTextIsUnderlinedOnceAndErrorsZigzag) {
  Composition c;
  c.text = "abc";
  Paint(c);
  const int bottom = 5 + Height() - 1;
  const int xa = X(c.text, 0), xb = X(c.text, 3);
  EXPECT_EQ(Count(bottom - 1, xa, xb, kInk), xb - xa);

  CompositionRun error = Clause(0, 3, CompositionUnderline::Error);
  c.runs = {error};
  Paint(c);
  const Colour red = Colour::Rgb(255, 0, 0);
  const int low = Count(bottom, xa, xb, red), high = Count(bottom - 1, xa, xb, red);
  EXPECT_GT(low, 0);
  EXPECT_GT(high, 0);
  EXPECT_EQ(low + high, xb - xa);
}

TEST_F(PaintedComposition, UnderAHighContrastThemeTheConvertedClauseShowsAsSelectedText) {
  // White text on black: the method's pale background would become the
  // field's own black.
  graphics::SetDesktopPalette(
      std::make_shared<graphics::Palette>(graphics::Palette::Kind::HighContrast, 0xFFFFFFFFu, 0xFF000000u));
  struct Restore {
    ~Restore() { graphics::SetDesktopPalette(nullptr); }
  } restore;
  Composition c;
  c.text = "abcd";
  CompositionRun converted = Clause(0, 4, CompositionUnderline::Single);
  converted.background = Colour::Rgb(0xD1, 0xEA, 0xFF);
  converted.foreground = Colour::Rgb(0, 0, 0);
  c.runs = {converted};
  Paint(c);
  const std::uint32_t selected = graphics::DesktopColour(SysColour(SystemColour::Highlight).ToArgb());
  ASSERT_NE(selected, graphics::DesktopColour(kPaper.ToArgb()));
  const int xa = X(c.text, 0), xb = X(c.text, 4);
  int inSelection = 0;
  for (int y = 5; y < 5 + Height(); ++y) {
    for (int x = xa; x < xb; ++x) inSelection += canvas_.PixelAt({x, y}) == selected ? 1 : 0;
  }
  EXPECT_GT(inSelection, (xb - xa) * Height() / 2);
  // The caret in that clause shows on it; after it, in the text's colour.
  EXPECT_EQ(CompositionCaretColour(c, kInk, kPaper), SysColour(SystemColour::HighlightText));
  c.cursor = 4;
  EXPECT_EQ(CompositionCaretColour(c, kInk, kPaper), kInk);
}

}  // namespace
}  // namespace platform::window
