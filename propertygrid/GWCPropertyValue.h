// The value of a property row: it turns the caller's variable (or its own
// storage) into text and back by its kind, holds the choices that list
// editors offer, and may carry a renderer that draws and translates the text.
#pragma once

#include <boost/dynamic_bitset.hpp>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/window/Geometry.h"
#include "propertygrid/GWCDeepIterator.h"

namespace platform::window {
class Canvas;
class Font;
}  // namespace platform::window

class GWCControl;
class GWCPropertyValue;

// The basic kinds, given their numbers when the basic value type registers
// (-1 before). Never compare with a fixed number: a type registered again
// takes new ones.
extern int kindCString;
extern int kindStdString;
extern int kindBool;
extern int kindInt;
extern int kindUInt;
extern int kindDouble;
extern int kindFloat;
extern int kindShort;
extern int kindUShort;
extern int kindChar;
extern int kindMappedInt;
extern int kindBitSet;

// Storage of the bit-set kind.
using GWCBitSet = boost::dynamic_bitset<>;

// Draws a value and translates its text; owned by the value it serves.
class GWCValueRenderer {
 public:
  virtual ~GWCValueRenderer() = default;

  virtual std::string GetDisplayText() const;
  virtual void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
                    bool draw);
  // Where the drawing of the value lies in `cell`.
  virtual platform::window::Rect GetGraphicRect(platform::window::Canvas& canvas, const platform::window::Font& font,
                                                const platform::window::Rect& cell);
  virtual platform::window::Size GetTextExtent(platform::window::Canvas& canvas);
  // A text typed by the user, into the form the value parses.
  virtual std::string TranslateText(const std::string& text);
  virtual std::string GetEditText() const;

  GWCPropertyValue* GetValue() const { return value_; }

 private:
  friend class GWCPropertyValue;
  GWCPropertyValue* value_ = nullptr;
};

class GWCPropertyValue {
 public:
  // GetOption outside the options.
  class Exception : public std::invalid_argument {
   public:
    explicit Exception(const std::string& text) : std::invalid_argument("GWCPropertyValue: " + text) {}
  };

  GWCPropertyValue(int datum, int kind);
  virtual ~GWCPropertyValue();
  GWCPropertyValue(const GWCPropertyValue&) = delete;
  GWCPropertyValue& operator=(const GWCPropertyValue&) = delete;

  // The text, single line, vertically centred, with an end ellipsis.
  virtual void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
                    bool draw);
  // The text by kind; `datum`, when given, receives the datum of a mapped int.
  virtual std::string GetText(int* datum = nullptr) const;
  virtual std::string GetDisplayText() const;
  virtual void ParseText(const std::string& text);
  virtual platform::window::Rect GetTextRect(platform::window::Canvas& canvas, const platform::window::Font& font,
                                             const platform::window::Rect& cell);
  virtual platform::window::Size GetTextExtent(platform::window::Canvas& canvas);
  // Binds to `data`, or with `own` (or a null `data`) to storage of its own.
  virtual void SetData(void* data, bool own);
  virtual std::string GetEditText() const;
  // Why the value would not take `text` typed into its cell, in the words
  // shown to the person; empty when it takes it.
  virtual std::string Refusal(const std::string& text) const {
    (void)text;
    return {};
  }

  // ParseText, then the row is refreshed.
  void SetText(const std::string& text);
  // Through the renderer's translation first.
  void SetDisplayText(const std::string& text);
  void NotifyChanged();

  void SetRenderer(std::unique_ptr<GWCValueRenderer> renderer);
  GWCValueRenderer* GetRenderer() const { return renderer_.get(); }
  void SetItem(const GWCDeepIterator& item) { item_ = item; }
  const GWCDeepIterator& GetItem() const { return item_; }
  void SetControl(GWCControl* control) { control_ = control; }
  GWCControl* GetControl() const { return control_; }

  // Appends one option of `kind` per variable, bound to it (not copied: the
  // variables must outlive the value), with datums 0, 1, 2...
  void SetOptions(int kind, std::initializer_list<void*> data);
  void SetOptions(int kind, const std::vector<void*>& data);
  // Appends an option holding `text`; the text map learns text -> datum.
  void AddOption(const std::string& text, int datum);
  // Throws Exception outside 0..count-1.
  GWCPropertyValue* GetOption(int index);
  int GetOptionCount() const;
  void RemoveAllOptions();

  int GetValueKind() const { return kind_; }
  int GetDatum() const { return datum_; }
  void* GetData() const { return data_; }
  char GetSeparator() const { return separator_; }
  void SetSeparator(char separator) { separator_ = separator; }
  const std::string& GetLabel() const { return label_; }
  void SetLabel(const std::string& label) { label_ = label; }
  int GetPrecision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }

 protected:
  bool OwnsData() const { return ownsData_; }
  void SetOwnsData(bool own) { ownsData_ = own; }
  void SetDataPointer(void* data) { data_ = data; }
  // The text of option `index`, or empty when there is none.
  std::string OptionText(int index) const;
  // The first option whose text is `text`; -1 when none is.
  int FindOption(const std::string& text) const;

 private:
  using Storage = std::variant<std::monostate, std::string, bool, int, unsigned, double, float, short, unsigned short,
                               char, GWCBitSet>;

  // A boolean without options gets the pair "False"/"True" on first use.
  void EnsureBoolPair() const;
  bool HasDefaultBoolPair() const;

  GWCDeepIterator item_;
  int kind_;
  void* data_ = nullptr;
  std::map<std::string, int> textMap_;
  mutable std::vector<std::unique_ptr<GWCPropertyValue>> options_;
  int datum_;
  std::unique_ptr<GWCValueRenderer> renderer_;
  bool ownsData_ = false;
  int precision_ = 2;
  GWCControl* control_ = nullptr;
  char separator_ = ';';
  std::string label_;
  Storage own_;
};
