// Value types: each type takes a range of kind numbers when it registers and
// makes the values of those kinds. The registry is process-wide; numbers are
// never handed back, so a type registered again takes fresh ones.
#pragma once

#include <memory>

class GWCPropertyValue;

class GWCValueType {
 public:
  virtual ~GWCValueType() = default;

  // Takes kind numbers from `firstId` on (stored in the type's kind
  // variables); returns how many.
  virtual int Register(int firstId) = 0;
  // A value of `kind`, bound to `data` or owning its storage when `data` is
  // null; null when the kind is not one of this type's.
  virtual std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data) = 0;

  void AddRef() { ++useCount_; }
  // Deletes the type at a use count of 0; true when it did.
  bool Release();
  int UseCount() const { return useCount_; }

 private:
  int useCount_ = 0;
};

// The twelve basic kinds, made as plain GWCPropertyValue.
class GWCBasicValueType : public GWCValueType {
 public:
  static GWCBasicValueType* Instance();
  ~GWCBasicValueType() override;

  int Register(int firstId) override;
  std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data) override;

 private:
  GWCBasicValueType() = default;
  int first_ = -1;
};

// The process-wide registry, on the GUI thread only.
namespace GWCValueTypes {

// Counts a use; a type not yet registered takes its kind numbers.
void Register(GWCValueType* type);
// Gives up a use; at 0 the type leaves the registry and is deleted.
void Unregister(GWCValueType* type);
// Asks the registered types in registration order; null when none makes the
// kind.
std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data);
bool IsRegistered(const GWCValueType* type);

}  // namespace GWCValueTypes
