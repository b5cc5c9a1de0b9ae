/*
 * Holds a web colour that may also be absent, and reads and writes it as text. Two flags stand
 * beside the stored colour: none_ hides it without erasing it, and named_ makes GetText look for
 * its name. ParseText and Refusal share one reader, so a text is refused exactly when it is not
 * empty and cannot be read. SetColor goes round the text and notifies of the change itself.
 */
#include "propertygrid/HtmlColorValue.h"

#include "document/HtmlColour.h"
#include "propertygrid/ValueText.h"

using platform::window::Canvas;
using platform::window::Rect;

int kindHtmlColor = -1;

namespace {
HtmlColorValueType* htmlColourInstance = nullptr;
}

HtmlColorValue::HtmlColorValue(int datum, int kind) : GWCColorValue(datum, kind) {}

void HtmlColorValue::SetData(void* data, bool own) {
  GWCColorValue::SetData(data, own);
  // Even data that already holds a colour reads as empty until ParseText or SetColor gives one.
  none_ = true;
  named_ = false;
}

std::string HtmlColorValue::GetText(int*) const {
  if (none_ || !ColourPointer()) return {};
  const GWCColorRef c = *ColourPointer();
  // Only the flag is kept, not the typed name. The name is looked up from the colour, which is why
  // "RED" comes back as "Red"; without a match the hexadecimal form is used.
  if (named_) {
    std::string name;
    if (FindColourName(c, name)) return name;
  }
  return "#" + gwc::HexTriplet(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

namespace {

// The colour a text names: hexadecimal fields first, then a colour name.
bool ReadColour(const std::string& text, GWCColorRef& colour, bool& named) {
  struct Pattern {
    bool hash;
    int width;
  };
  std::uint32_t f[3] = {0, 0, 0};
  bool found = false;
  // Two-digit fields are tried first, so "FF8000" splits into FF, 80 and 00. Only a scan that
  // fills all three fields counts.
  for (const Pattern p : {Pattern{true, 2}, Pattern{false, 2}, Pattern{true, 0}, Pattern{false, 0}}) {
    if (gwc::ScanHexFields(text, p.hash, p.width, f) == 3) {
      found = true;
      break;
    }
  }
  named = false;
  if (!found) {
    ColourRef byName = 0;
    if (!LookupNamedColour(text, byName)) return false;
    // Overwrites whatever the failed scans left in the fields.
    f[0] = byName & 0xFF;
    f[1] = (byName >> 8) & 0xFF;
    f[2] = (byName >> 16) & 0xFF;
    named = true;
  }
  // Red goes to the low byte: FF, 80, 00 becomes 0x0080FF. The masks keep a field above FF from
  // spilling into its neighbour.
  colour = (f[0] & 0xFF) | ((f[1] & 0xFF) << 8) | ((f[2] & 0xFF) << 16);
  return true;
}

}  // namespace

void HtmlColorValue::ParseText(const std::string& text) {
  // Both flags are reset before anything can fail, so a text that cannot be read leaves no colour
  // rather than the former one.
  named_ = false;
  none_ = true;
  if (!ColourPointer()) return;
  GWCColorRef colour = 0;
  bool named = false;
  if (!ReadColour(text, colour, named)) return;
  *ColourPointer() = colour;
  named_ = named;
  none_ = false;
}

std::string HtmlColorValue::Refusal(const std::string& text) const {
  GWCColorRef colour = 0;
  bool named = false;
  if (text.empty() || ReadColour(text, colour, named)) return {};
  return kInvalidColourText;
}

void HtmlColorValue::SetColor(GWCColorRef colour) {
  // Only the three colour bytes are kept.
  if (ColourPointer()) *ColourPointer() = colour & 0xFFFFFF;
  named_ = false;
  none_ = false;
  // Comes last so that whoever is notified reads the new colour and flags.
  NotifyChanged();
}

void HtmlColorValue::Draw(Canvas& canvas, const Rect& cell, const GWCDeepIterator*, bool draw) {
  if (!draw || none_ || !ColourPointer()) return;
  DrawSwatch(canvas, cell, *ColourPointer());
}

HtmlColorValueType* HtmlColorValueType::Instance() {
  if (!htmlColourInstance) htmlColourInstance = new HtmlColorValueType();
  return htmlColourInstance;
}

HtmlColorValueType::~HtmlColorValueType() {
  if (htmlColourInstance == this) htmlColourInstance = nullptr;
}

int HtmlColorValueType::Register(int firstId) {
  // Registering again replaces both numbers, and Create then answers only to the new one.
  kind_ = kindHtmlColor = firstId;
  return 1;
}

std::unique_ptr<GWCPropertyValue> HtmlColorValueType::Create(int datum, int kind, void* data) {
  if (kind_ < 0 || kind != kind_) return nullptr;
  auto value = std::make_unique<HtmlColorValue>(datum, kind);
  value->SetData(data, data == nullptr);
  return value;
}
