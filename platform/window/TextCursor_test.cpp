/*
 * Checks caret stops, Backspace and on-screen arrow movement against tables of byte strings with
 * the expected byte offsets written out. The first test walks a text forwards and backwards
 * through the cursor and then deletes from its end, so that Next, Previous, IsStop and Backspace
 * have to agree on one list of stops. The others cover a caret placed inside a character, and Left
 * and Right in Hebrew, Latin and mixed Devanagari lines.
 */
#include "platform/window/TextCursor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window/Font.h"

namespace platform::window {
namespace {

TEST(TextCursorTest, StepsAndBackspaceTakeWholeCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> stops;  // every stop, in order
    int backspaceFrom;       // where Backspace at the end starts removing
    std::string keep;        // what it leaves of that character
  };
  // Offsets count bytes: an e of one byte with a two-byte accent and then x gives the stops 0, 3
  // and 4, with none at 1 between letter and accent.
  const Case cases[] = {
      {"decomposed e acute", "e\xcc\x81x", {0, 3, 4}, 3, ""},
      {"decomposed e acute at the end", "xe\xcc\x81", {0, 1, 4}, 1, ""},
      {"thumb with skin tone", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", {0, 8}, 0, ""},
      {"flag of two regional letters", "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5", {0, 8}, 0, ""},
      {"two flags", "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", {0, 8, 16}, 8, ""},
      {"family joined by ZWJ",
       "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
       {0, 18},
       0,
       ""},
      // Indic and Arabic take back the last mark alone, as the desktop's
      // entry does.
      {"Devanagari conjunct", "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7", {0, 9}, 0, "\xe0\xa4\x95\xe0\xa5\x8d"},
      {"Arabic letter with vowel sign", "\xd8\xa8\xd9\x8e", {0, 4}, 0, "\xd8\xa8"},
      {"CR LF is one step", "a\r\nb", {0, 1, 3, 4}, 3, ""},
      {"CR LF goes whole", "a\r\n", {0, 1, 3}, 1, ""},
      {"broken UTF-8 steps per byte", "a\xff" "b", {0, 1, 2, 3}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextCursor cursor(c.text);
    std::vector<int> forward{0};
    // The bound on the list's size ends the walk when Next fails to advance: a text of n bytes has
    // at most n + 1 stops.
    while (forward.back() < static_cast<int>(c.text.size()) && forward.size() <= c.text.size()) {
      forward.push_back(cursor.Next(forward.back()));
    }
    EXPECT_EQ(forward, c.stops);
    // Collected from the end, so it is reversed before it is compared with the same list.
    std::vector<int> backward{static_cast<int>(c.text.size())};
    while (backward.back() > 0 && backward.size() <= c.text.size() + 1) backward.push_back(cursor.Previous(backward.back()));
    EXPECT_EQ(std::vector<int>(backward.rbegin(), backward.rend()), c.stops);
    // Tries offsets inside characters too, which must not count as stops.
    for (int i = 0; i <= static_cast<int>(c.text.size()); ++i) {
      const bool stop = std::find(c.stops.begin(), c.stops.end(), i) != c.stops.end();
      EXPECT_EQ(cursor.IsStop(i), stop) << "at " << i;
    }
    const TextCursor::Deletion d = cursor.Backspace(static_cast<int>(c.text.size()));
    EXPECT_EQ(d.from, c.backspaceFrom);
    EXPECT_EQ(d.to, static_cast<int>(c.text.size()));
    EXPECT_EQ(d.keep, c.keep);
  }
}

// Byte 5 lies between the thumb (1 to 5) and its skin tone (5 to 9). Backspace first falls back to
// the stop at 1, then removes the a before it; at 0 the range is empty.
TEST(TextCursorTest, BackspaceInsideACharacterStartsFromItsStart) {
  const std::string text = "a\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd";  // a, then a thumb with a skin tone
  const TextCursor::Deletion d = TextCursor(text).Backspace(5);
  EXPECT_EQ(d.from, 0);
  EXPECT_EQ(d.to, 1);
  EXPECT_EQ(TextCursor(text).Backspace(0).from, 0);
  EXPECT_EQ(TextCursor(text).Backspace(0).to, 0);
}

TEST(TextCursorTest, LeftAndRightMoveOnScreenThroughRightToLeftText) {
  const Font font;
  struct Case {
    const char* name;
    std::string line;
    int from;
    bool right;
    int want;
  };
  // Two bytes a letter. Offset 0 is the right end on screen, so Left from there gives 2 and Right
  // stays.
  const std::string hebrew = "\xd7\x90\xd7\x91\xd7\x92";  // three letters, drawn right to left
  const Case cases[] = {
      {"Left goes on in the text", hebrew, 0, false, 2},
      {"Left again", hebrew, 2, false, 4},
      {"Right goes back", hebrew, 4, true, 2},
      {"Right at the start stays", hebrew, 0, true, 0},
      {"Left at the end stays", hebrew, 6, false, 6},
      {"Latin: Right goes on", "ab", 1, true, 2},
      {"Latin: Left goes back over a whole character", "e\xcc\x81" "b", 3, false, 0},
      {"Latin: Left at the start stays", "ab", 0, false, 0},
      {"Right over a whole conjunct", "x\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7y", 1, true, 10},
      {"Left over a whole conjunct", "x\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7y", 10, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextCursor::MoveVisually(font, c.line, c.from, c.right), c.want);
  }
}

}  // namespace
}  // namespace platform::window
