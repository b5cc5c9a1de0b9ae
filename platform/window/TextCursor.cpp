#include "platform/window/TextCursor.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/text/Utf8.h"
#include "platform/window/Font.h"
#include "platform/window/TextContext.h"

namespace platform::window {
namespace {

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

thread_local unsigned layoutsMade = 0;

// Pango reads only valid UTF-8; the caller's bytes are checked first and an
// invalid text falls back to code points (each byte a stop where broken).
bool ValidUtf8(std::string_view t) { return g_utf8_validate(t.data(), static_cast<gssize>(t.size()), nullptr); }

// Letters of the Indic scripts that join into a conjunct across a virama,
// and the viramas that join them.
bool IsIndicConsonant(gunichar c) {
  return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F) || (c >= 0x0978 && c <= 0x097F) ||
         (c >= 0x0995 && c <= 0x09B9) || (c >= 0x09DC && c <= 0x09DF) || c == 0x09F0 || c == 0x09F1 ||
         (c >= 0x0A95 && c <= 0x0AB9) || c == 0x0AF9 || (c >= 0x0B15 && c <= 0x0B39) ||
         (c >= 0x0B5C && c <= 0x0B5F) || c == 0x0B71 || (c >= 0x0C15 && c <= 0x0C39) ||
         (c >= 0x0C58 && c <= 0x0C5A) || (c >= 0x0D15 && c <= 0x0D3A);
}

bool IsIndicLinker(gunichar c) {
  return c == 0x094D || c == 0x09CD || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D || c == 0x0D4D;
}

// The shaper's break attributes, one per character and one for the end. A
// consonant, a virama and the next consonant are one character to the
// reader, which this shaper's older grapheme rules still split.
std::vector<PangoLogAttr> LogAttrs(std::string_view t) {
  const glong chars = g_utf8_strlen(t.data(), static_cast<gssize>(t.size()));
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
  pango_get_log_attrs(t.data(), static_cast<int>(t.size()), -1, pango_language_get_default(), attrs.data(),
                      static_cast<int>(attrs.size()));
  enum { kNone, kConsonant, kLinked } state = kNone;
  const char* at = t.data();
  for (std::size_t i = 0; i < static_cast<std::size_t>(chars); ++i, at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    if (state == kLinked && IsIndicConsonant(c)) attrs[i].is_cursor_position = FALSE;
    if (IsIndicConsonant(c)) {
      state = kConsonant;
    } else if (IsIndicLinker(c) && state != kNone) {
      state = kLinked;
    } else if (state != kNone && (c == 0x200D || g_unichar_type(c) == G_UNICODE_NON_SPACING_MARK)) {
      // Marks and joiners inside the conjunct keep it going.
    } else {
      state = kNone;
    }
  }
  return attrs;
}

}  // namespace

TextCursor::TextCursor(std::string_view utf8) : text_(utf8) {
  const auto size = static_cast<int>(text_.size());
  stops_.reserve(text_.size() + 1);
  if (!ValidUtf8(text_)) {
    for (std::size_t i = 0; i < text_.size();) {
      stops_.push_back(static_cast<int>(i));
      text::NextCodePoint(text_, i);
    }
    stops_.push_back(size);
    deletesCharacter_.assign(stops_.size(), false);
    return;
  }
  const std::vector<PangoLogAttr> attrs = LogAttrs(text_);
  const char* at = text_.data();
  const std::size_t chars = attrs.size() - 1;
  for (std::size_t i = 0; i <= chars; ++i) {
    if (attrs[i].is_cursor_position || i == 0 || i == chars) {
      stops_.push_back(static_cast<int>(at - text_.data()));
      deletesCharacter_.push_back(attrs[i].backspace_deletes_character);
    }
    if (i < chars) at = g_utf8_next_char(at);
  }
}

bool TextCursor::IsStop(int index) const { return std::binary_search(stops_.begin(), stops_.end(), index); }

int TextCursor::Next(int index) const {
  const auto it = std::upper_bound(stops_.begin(), stops_.end(), index);
  return it == stops_.end() ? stops_.back() : *it;
}

int TextCursor::Previous(int index) const {
  const auto it = std::lower_bound(stops_.begin(), stops_.end(), index);
  return it == stops_.begin() ? 0 : *(it - 1);
}

TextCursor::Deletion TextCursor::Backspace(int index) const {
  Deletion d;
  d.to = std::clamp(index, 0, static_cast<int>(text_.size()));
  if (!IsStop(d.to)) d.to = Previous(d.to);
  d.from = Previous(d.to);
  const auto stop = std::lower_bound(stops_.begin(), stops_.end(), d.to) - stops_.begin();
  if (d.from == d.to || !deletesCharacter_[static_cast<std::size_t>(stop)]) return d;
  // A line break (CR LF) goes whole.
  if (text_[static_cast<std::size_t>(d.from)] == '\r' || text_[static_cast<std::size_t>(d.from)] == '\n') return d;
  // The character, decomposed, loses its last code point only.
  const std::string_view cluster = text_.substr(static_cast<std::size_t>(d.from), static_cast<std::size_t>(d.to - d.from));
  std::unique_ptr<gchar, decltype(&g_free)> decomposed(
      g_utf8_normalize(cluster.data(), static_cast<gssize>(cluster.size()), G_NORMALIZE_NFD), g_free);
  if (!decomposed) return d;
  const glong length = g_utf8_strlen(decomposed.get(), -1);
  if (length > 1) d.keep.assign(decomposed.get(), g_utf8_offset_to_pointer(decomposed.get(), length - 1));
  return d;
}

namespace {

// The layout of the line asked about last on this thread: placing a caret,
// moving it and hitting it with the pointer ask about the same line many
// times between two changes of its text. Layouts are only read once made.
std::unique_ptr<PangoLayout, LayoutDeleter> LineLayout(const Font& font, std::string_view line) {
  struct Last {
    std::optional<Font> font;  // keeps its description, which identifies it, alive
    std::string line;
    std::unique_ptr<PangoLayout, LayoutDeleter> layout;
  };
  thread_local Last last;
  if (!last.layout || last.font->Description() != font.Description() || last.line != line) {
    std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_layout_new(detail::TextContext()));
    pango_layout_set_font_description(layout.get(), font.Description());
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), line.data(), static_cast<int>(line.size()));
    last.font = font;
    last.line.assign(line);
    last.layout = std::move(layout);
    ++layoutsMade;
  }
  return std::unique_ptr<PangoLayout, LayoutDeleter>(static_cast<PangoLayout*>(g_object_ref(last.layout.get())));
}

}  // namespace

unsigned TextCursor::LayoutsMade() { return layoutsMade; }

bool TextCursor::HasRightToLeft(std::string_view line) {
  for (std::size_t at = 0; at < line.size();) {
    // Only the lead bytes of Hebrew, Arabic, Syriac, Thaana, NKo and their
    // presentation forms can start such a letter.
    const auto lead = static_cast<unsigned char>(line[at]);
    if (lead < 0xD6 && lead != 0xEF) {
      ++at;
      continue;
    }
    const char32_t c = text::NextCodePoint(line, at);
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return true;
  }
  return false;
}

int TextCursor::CaretX(const Font& font, std::string_view line, int index) {
  if (line.empty() || !ValidUtf8(line)) return 0;
  const auto layout = LineLayout(font, line);
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout.get(), std::clamp(index, 0, static_cast<int>(line.size())), &strong, nullptr);
  return PANGO_PIXELS(strong.x);
}

int TextCursor::IndexAtX(const Font& font, std::string_view line, int x) {
  if (line.empty() || !ValidUtf8(line)) return 0;
  const auto layout = LineLayout(font, line);
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layout.get(), x * PANGO_SCALE, 0, &index, &trailing);
  const TextCursor cursor(line);
  if (!cursor.IsStop(index)) index = cursor.Previous(index);
  return trailing > 0 ? cursor.Next(index) : index;
}

int TextCursor::MoveVisually(const Font& font, std::string_view line, int index, bool right) {
  const auto size = static_cast<int>(line.size());
  index = std::clamp(index, 0, size);
  if (line.empty() || !ValidUtf8(line)) {
    const TextCursor cursor(line);
    return right ? cursor.Next(index) : cursor.Previous(index);
  }
  const auto layout = LineLayout(font, line);
  // The layout's own stops may lie inside a character of ours (a conjunct):
  // the caret goes on until it stands between two.
  const TextCursor cursor(line);
  int at = index;
  for (int steps = 0; steps <= size; ++steps) {
    int to = at, trailing = 0;
    pango_layout_move_cursor_visually(layout.get(), TRUE, at, 0, right ? 1 : -1, &to, &trailing);
    // Off either end of the line: the caret stays at that end.
    if (to < 0 || to >= G_MAXINT) return index;
    const char* p = line.data() + std::min(to, size);
    for (; trailing > 0 && p < line.data() + size; --trailing) p = g_utf8_next_char(p);
    at = static_cast<int>(p - line.data());
    if (cursor.IsStop(at)) return at;
  }
  return index;
}

}  // namespace platform::window
