// A date or a time of day, held as an automation date with a status, shown
// in the process's date or time picture.
#pragma once

#include <memory>

#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/GWCValueType.h"

extern int kindDate;
extern int kindTime;

struct GWCDateTime {
  double date = 0;  // days since 1899-12-30; the fraction is the time of day
  int status = 0;   // 0 valid, 1 invalid
};

class GWCDateTimeValue : public GWCPropertyValue {
 public:
  GWCDateTimeValue(int datum, int kind);

  // A text whose first character alone is a digit starts one "0" further
  // right, so one- and two-digit numbers line up.
  void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
            bool draw) override;
  // Empty for an invalid date.
  std::string GetText(int* datum = nullptr) const override;
  // Own storage starts at the current local time.
  void SetData(void* data, bool own) override;

  GWCDateTime GetDateTime() const { return data_ ? *data_ : GWCDateTime{0, 1}; }
  void SetDateTime(const GWCDateTime& value);

 private:
  GWCDateTime* data_ = nullptr;
  std::unique_ptr<GWCDateTime> own_;
};

class GWCDateTimeValueType : public GWCValueType {
 public:
  static GWCDateTimeValueType* Instance();
  ~GWCDateTimeValueType() override;
  int Register(int firstId) override;
  std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data) override;

 private:
  GWCDateTimeValueType() = default;
  int first_ = -1;
};
