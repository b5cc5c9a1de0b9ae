/*
 * Converts a property value between text and the variable behind data_, with kind_ alone deciding
 * which type that pointer is read as. SetData must run before text can flow: until it sets data_,
 * GetText returns an empty text and ParseText does nothing. Reads go through GetText, with
 * GetDisplayText and GetEditText letting a renderer step in; writes go through ParseText, which
 * SetText follows with a row refresh. Options are themselves property values, and for booleans and
 * integers the variable selects among them by position, while a mapped int uses textMap_ instead.
 */
#include "propertygrid/GWCPropertyValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/window/Canvas.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/ValueText.h"

namespace tf = platform::window::text_format;
using platform::window::Canvas;
using platform::window::Font;
using platform::window::Rect;
using platform::window::Size;

// Until registration these are all equal, so kinds can't be told apart. A value copies its number
// into kind_ when built, so build values after registration.
int kindCString = -1;
int kindStdString = -1;
int kindBool = -1;
int kindInt = -1;
int kindUInt = -1;
int kindDouble = -1;
int kindFloat = -1;
int kindShort = -1;
int kindUShort = -1;
int kindChar = -1;
int kindMappedInt = -1;
int kindBitSet = -1;

namespace {

constexpr const char* kFalseText = "False";
constexpr const char* kTrueText = "True";

// The cast is unchecked: test kind_ first, so that T is the type data_ really points to.
template <typename T>
T& As(void* data) {
  return *static_cast<T*>(data);
}

// Both text kinds are read as std::string, so a variable bound under kindCString must be a
// std::string too, not a char array.
bool IsTextKind(int kind) { return kind == kindCString || kind == kindStdString; }

}  // namespace

// Renderer defaults: the value's own texts, no drawing.

std::string GWCValueRenderer::GetDisplayText() const { return value_ ? value_->GetText() : std::string(); }

void GWCValueRenderer::Draw(Canvas&, const Rect&, const GWCDeepIterator*, bool) {}

// Zero width at the cell's left edge, matching the empty default Draw.
Rect GWCValueRenderer::GetGraphicRect(Canvas&, const Font&, const Rect& cell) {
  return {cell.left, cell.top, cell.left, cell.bottom};
}

Size GWCValueRenderer::GetTextExtent(Canvas& canvas) { return canvas.TextExtent(GetDisplayText()); }

std::string GWCValueRenderer::TranslateText(const std::string& text) { return text; }

// Goes through the value's GetDisplayText, which comes back to this renderer's GetDisplayText, so
// overriding that one changes the edit text too. An override of GetDisplayText must read the
// value's GetText, or the two would call each other endlessly.
std::string GWCValueRenderer::GetEditText() const { return value_ ? value_->GetDisplayText() : std::string(); }

GWCPropertyValue::GWCPropertyValue(int datum, int kind) : kind_(kind), datum_(datum) {}

GWCPropertyValue::~GWCPropertyValue() { RemoveAllOptions(); }

// Clearing own_ first destroys the former storage, so `data` must not point into it. When the
// value owns its storage, `data` is not read: the new storage starts at zero, false or empty.
void GWCPropertyValue::SetData(void* data, bool own) {
  own_ = std::monostate{};
  ownsData_ = own || data == nullptr;
  if (!ownsData_) {
    data_ = data;
    return;
  }
  if (IsTextKind(kind_)) {
    own_ = std::string();
  } else if (kind_ == kindBool) {
    own_ = false;
  } else if (kind_ == kindInt || kind_ == kindMappedInt) {
    // The literal's type picks the variant alternative, which must be the type GetText and
    // ParseText later read for that kind. A mapped int is stored as a plain int.
    own_ = 0;
  } else if (kind_ == kindUInt) {
    own_ = 0u;
  } else if (kind_ == kindDouble) {
    own_ = 0.0;
  } else if (kind_ == kindFloat) {
    own_ = 0.0f;
  } else if (kind_ == kindShort) {
    own_ = short{0};
  } else if (kind_ == kindUShort) {
    own_ = static_cast<unsigned short>(0);
  } else if (kind_ == kindChar) {
    own_ = char{0};
  } else if (kind_ == kindBitSet) {
    own_ = GWCBitSet();
  }
  // Points data_ at the alternative inside own_, so own_ must not be assigned again without
  // renewing data_. A kind that matched no branch leaves monostate and a null data_.
  data_ = std::visit(
      [](auto& v) -> void* {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
          return nullptr;
        } else {
          return &v;
        }
      },
      own_);
}

std::string GWCPropertyValue::OptionText(int index) const {
  if (index < 0 || index >= static_cast<int>(options_.size())) return {};
  return options_[static_cast<std::size_t>(index)]->GetText();
}

int GWCPropertyValue::FindOption(const std::string& text) const {
  for (std::size_t i = 0; i < options_.size(); ++i) {
    if (options_[i]->GetText() == text) return static_cast<int>(i);
  }
  return -1;
}

std::string GWCPropertyValue::GetText(int* datum) const {
  if (!data_) return {};
  if (IsTextKind(kind_)) return As<std::string>(data_);
  if (kind_ == kindBool) {
    EnsureBoolPair();
    // False shows option 0 and true option 1, whatever words the options hold.
    return OptionText(As<bool>(data_) ? 1 : 0);
  }
  if (kind_ == kindInt) {
    const int v = As<int>(data_);
    // With options the number is a position: 2 shows the third option, and a position outside the
    // list shows an empty text.
    return options_.empty() ? std::to_string(v) : OptionText(v);
  }
  if (kind_ == kindUInt) {
    const unsigned v = As<unsigned>(data_);
    if (options_.empty()) return std::to_string(v);
    // A value above the int maximum would turn negative in the cast, so it is answered before the
    // cast.
    return v > static_cast<unsigned>(std::numeric_limits<int>::max()) ? std::string() : OptionText(static_cast<int>(v));
  }
  if (kind_ == kindDouble) return gwc::FormatFixed(As<double>(data_), precision_);
  if (kind_ == kindFloat) return gwc::FormatFixed(As<float>(data_), precision_);
  if (kind_ == kindShort) return std::to_string(As<short>(data_));
  if (kind_ == kindUShort) return std::to_string(As<unsigned short>(data_));
  if (kind_ == kindChar) {
    const char c = As<char>(data_);
    // A zero char gives an empty text, not a one-character string holding a NUL.
    return c ? std::string(1, c) : std::string();
  }
  if (kind_ == kindMappedInt) {
    const int v = As<int>(data_);
    // Set before the search, so the caller gets the number even when no text maps to it. Where
    // several texts share a datum, the first in key order is returned.
    if (datum) *datum = v;
    for (const auto& [text, d] : textMap_) {
      if (d == v) return text;
    }
    return {};
  }
  if (kind_ == kindBitSet) {
    const GWCBitSet& bits = As<GWCBitSet>(data_);
    const std::size_t n = options_.size();
    // The text has one digit per option, with bit 0 last: three options with bits 0 and 2 set give
    // "101". Bits beyond the options are not shown, and missing bits show as 0.
    std::string out(n, '0');
    for (std::size_t i = 0; i < n && i < bits.size(); ++i) {
      if (bits.test(i)) out[n - 1 - i] = '1';
    }
    return out;
  }
  return {};
}

std::string GWCPropertyValue::GetDisplayText() const { return renderer_ ? renderer_->GetDisplayText() : GetText(); }

std::string GWCPropertyValue::GetEditText() const { return renderer_ ? renderer_->GetEditText() : GetDisplayText(); }

// Stores the text by kind without refreshing the row. A text that matches no option or mapped text
// leaves the variable unchanged.
void GWCPropertyValue::ParseText(const std::string& text) {
  if (!data_) return;
  if (IsTextKind(kind_)) {
    As<std::string>(data_) = text;
    return;
  }
  if (kind_ == kindBool) {
    EnsureBoolPair();
    const int i = FindOption(text);
    // Decided by the option's datum, not its words: only datum 1 stores true, so a matching option
    // with another datum stores false.
    if (i >= 0) As<bool>(data_) = options_[static_cast<std::size_t>(i)]->GetDatum() == 1;
    return;
  }
  if ((kind_ == kindInt || kind_ == kindUInt) && !options_.empty()) {
    const int i = FindOption(text);
    if (i < 0) return;
    const int d = options_[static_cast<std::size_t>(i)]->GetDatum();
    if (kind_ == kindInt) {
      As<int>(data_) = d;
    } else {
      As<unsigned>(data_) = static_cast<unsigned>(d);
    }
    return;
  }
  if (kind_ == kindMappedInt) {
    const auto found = textMap_.find(text);
    if (found != textMap_.end()) As<int>(data_) = found->second;
    return;
  }
  if (kind_ == kindBitSet) {
    GWCBitSet& bits = As<GWCBitSet>(data_);
    // Clears every bit but keeps the size; the set then grows only for a '1' beyond its end.
    // Reading runs from the last character, so "10" sets bit 1 alone, and characters other than
    // '1' count as 0.
    bits.reset();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (text[n - 1 - i] != '1') continue;
      if (bits.size() <= i) bits.resize(i + 1);
      bits.set(i);
    }
    return;
  }
  // The numeric kinds: an empty text stores 0; a text without a number leaves
  // the variable as it was.
  const bool empty = text.empty();
  if (kind_ == kindInt || kind_ == kindShort) {
    const bool isInt = kind_ == kindInt;
    long long v = 0;
    // The limits of the target type go into the scan, so 40000 for a short arrives as 32767 and
    // the narrowing cast below loses nothing.
    if (!empty && !gwc::ScanSigned(text, isInt ? std::numeric_limits<int>::min() : std::numeric_limits<short>::min(),
                                   isInt ? std::numeric_limits<int>::max() : std::numeric_limits<short>::max(), v)) {
      return;
    }
    if (isInt) {
      As<int>(data_) = static_cast<int>(v);
    } else {
      As<short>(data_) = static_cast<short>(v);
    }
  } else if (kind_ == kindUInt || kind_ == kindUShort) {
    const bool isInt = kind_ == kindUInt;
    unsigned long long v = 0;
    if (!empty &&
        !gwc::ScanUnsigned(
            text, isInt ? std::numeric_limits<unsigned>::max() : std::numeric_limits<unsigned short>::max(), v)) {
      return;
    }
    if (isInt) {
      As<unsigned>(data_) = static_cast<unsigned>(v);
    } else {
      As<unsigned short>(data_) = static_cast<unsigned short>(v);
    }
  } else if (kind_ == kindDouble || kind_ == kindFloat) {
    double v = 0;
    if (!empty && !gwc::ScanDouble(text, v)) return;
    if (kind_ == kindDouble) {
      As<double>(data_) = v;
    } else {
      // A finite 1e300 becomes the largest float, while infinities and NaN skip the clamp and
      // convert as they are.
      constexpr double kMax = std::numeric_limits<float>::max();
      // A finite double beyond the float range may not be converted as is.
      if (std::isfinite(v)) v = std::clamp(v, -kMax, kMax);
      As<float>(data_) = static_cast<float>(v);
    }
  } else if (kind_ == kindChar) {
    As<char>(data_) = empty ? '\0' : text[0];
  }
}

Rect GWCPropertyValue::GetTextRect(Canvas& canvas, const Font& font, const Rect& cell) {
  if (renderer_) return renderer_->GetGraphicRect(canvas, font, cell);
  // Save and Restore keep the font set for measuring from leaking into the caller's later drawing.
  canvas.Save();
  canvas.SetFont(font);
  const Size extent = canvas.TextExtent(GetText());
  canvas.Restore();
  // The text starts one indent into the cell, where the edit shows it.
  const int left = cell.left + TextIndent;
  return {left, cell.top, left + extent.width, cell.bottom};
}

// Sets no font, unlike GetTextRect, so the result depends on the font the canvas already has.
Size GWCPropertyValue::GetTextExtent(Canvas& canvas) {
  return renderer_ ? renderer_->GetTextExtent(canvas) : canvas.TextExtent(GetText());
}

void GWCPropertyValue::Draw(Canvas& canvas, const Rect& cell, const GWCDeepIterator*, bool draw) {
  if (!draw) return;
  Rect r{cell.left + TextIndent, cell.top, cell.right, cell.bottom};
  // A cell no wider than the indent leaves no room for text.
  if (r.IsEmpty()) return;
  canvas.DrawText(GetText(), r, tf::kSingleLine | tf::kVCentre | tf::kEndEllipsis | tf::kNoPrefix);
}

void GWCPropertyValue::SetText(const std::string& text) {
  ParseText(text);
  NotifyChanged();
}

// Unlike SetText this does not refresh the row; a caller that needs the new text shown must call
// NotifyChanged.
void GWCPropertyValue::SetDisplayText(const std::string& text) {
  ParseText(renderer_ ? renderer_->TranslateText(text) : text);
}

void GWCPropertyValue::NotifyChanged() {
  if (control_) control_->RefreshItem(item_);
}

// Takes ownership and destroys the previous renderer; null returns the value to its own texts. The
// back pointer must be set here, as the renderer's default methods read through it.
void GWCPropertyValue::SetRenderer(std::unique_ptr<GWCValueRenderer> renderer) {
  renderer_ = std::move(renderer);
  if (renderer_) renderer_->value_ = this;
}

// Recognises the pair by content, not by a flag, so equal options supplied by a caller count as
// the default pair as well.
bool GWCPropertyValue::HasDefaultBoolPair() const {
  return kind_ == kindBool && options_.size() == 2 && options_[0]->GetDatum() == 0 &&
         options_[0]->GetText() == kFalseText && options_[1]->GetDatum() == 1 && options_[1]->GetText() == kTrueText;
}

// Runs from const readers, which is why options_ is mutable. The options are of a text kind with
// their own storage, so building them does not come back here.
void GWCPropertyValue::EnsureBoolPair() const {
  if (kind_ != kindBool || !options_.empty()) return;
  int datum = 0;
  for (const char* text : {kFalseText, kTrueText}) {
    auto option = std::make_unique<GWCPropertyValue>(datum++, kindCString);
    option->SetData(nullptr, true);
    option->ParseText(text);
    options_.push_back(std::move(option));
  }
}

void GWCPropertyValue::SetOptions(int kind, std::initializer_list<void*> data) {
  SetOptions(kind, std::vector<void*>(data));
}

void GWCPropertyValue::SetOptions(int kind, const std::vector<void*>& data) {
  // Only the default pair is replaced; other options stay and the new ones follow them.
  if (HasDefaultBoolPair()) options_.clear();
  int position = 0;
  for (void* d : data) {
    // A null pointer ends the list, and entries after it are ignored.
    if (!d) break;
    auto option = std::make_unique<GWCPropertyValue>(position++, kind);
    option->SetData(d, false);
    options_.push_back(std::move(option));
  }
}

// The option's own datum is its position, while `datum` goes only to the text map: a first
// AddOption("Small", 10) makes option 0 and maps "Small" to 10.
void GWCPropertyValue::AddOption(const std::string& text, int datum) {
  // A boolean's pair comes first, so that an added option never takes the
  // place of "False" and both words stay reachable.
  EnsureBoolPair();
  auto option = std::make_unique<GWCPropertyValue>(static_cast<int>(options_.size()), kindCString);
  option->SetData(nullptr, true);
  option->ParseText(text);
  // emplace keeps the first datum when the same text is added again.
  textMap_.emplace(text, datum);
  options_.push_back(std::move(option));
}

// The value keeps ownership; the pointer survives later additions but not the removal of the
// options.
GWCPropertyValue* GWCPropertyValue::GetOption(int index) {
  EnsureBoolPair();
  if (index < 0 || index >= static_cast<int>(options_.size())) {
    throw Exception("no option " + std::to_string(index) + " among " + std::to_string(options_.size()));
  }
  return options_[static_cast<std::size_t>(index)].get();
}

int GWCPropertyValue::GetOptionCount() const {
  // Counts the pair before it exists, without creating it.
  if (kind_ == kindBool && options_.empty()) return 2;
  return static_cast<int>(options_.size());
}

// A boolean emptied this way gets its default pair back on next use.
void GWCPropertyValue::RemoveAllOptions() {
  options_.clear();
  textMap_.clear();
}
