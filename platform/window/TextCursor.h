// Where a caret may stand in UTF-8 text and how the editing keys move it:
// over whole user-perceived characters (a letter with its combining marks,
// an emoji with its modifiers and joiners, a flag, an Indic conjunct), as
// the text shaper breaks the text, and on screen through right-to-left
// runs. Indexes are byte offsets; an index that is no stop counts as the
// stop before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::window {

class Font;

class TextCursor {
 public:
  // The text is kept by reference: it must outlive the cursor.
  explicit TextCursor(std::string_view utf8);

  bool IsStop(int index) const;
  // The next and the previous stop; the ends stay where they are.
  int Next(int index) const;
  int Previous(int index) const;

  // What Backspace at `index` does, as the desktop's own entry does it: the
  // character before the caret goes whole, except in the scripts where it
  // takes back the last mark alone (then `keep` is what stays of it).
  struct Deletion {
    int from = 0;
    int to = 0;
    std::string keep;
  };
  Deletion Backspace(int index) const;

  // The stop one step left (`right` false) or right of `index` on screen in
  // a line drawn in `font`: in a right-to-left run, Left goes on in the
  // text. The ends of the line stay where they are.
  static int MoveVisually(const Font& font, std::string_view line, int index, bool right);
  // Whether a line holds right-to-left letters, so that its order on screen
  // is not the order of the text.
  static bool HasRightToLeft(std::string_view line);
  // In such a line drawn in `font` from x 0: where the caret at `index`
  // stands, and the stop nearest to `x`.
  static int CaretX(const Font& font, std::string_view line, int index);
  static int IndexAtX(const Font& font, std::string_view line, int x);
  // How many lines these have laid out on this thread, for tests: a line
  // asked about again is not laid out again.
  static unsigned LayoutsMade();

 private:
  std::string_view text_;
  std::vector<int> stops_;  // byte offsets, ascending, first 0, last the size
  // Per stop: Backspace there takes back one code point, not the character.
  std::vector<bool> deletesCharacter_;
};

}  // namespace platform::window
