/*
 * Keeps the list of value types, hands out their kind numbers and finds the type that makes a
 * value of a given kind. Registering counts a use, and the first use also takes a block of numbers
 * from a counter that only grows. Create asks each type in turn, and the last Unregister removes
 * and deletes the type.
 */
#include "propertygrid/GWCValueType.h"

#include <algorithm>
#include <vector>

#include "propertygrid/GWCPropertyValue.h"

namespace {

struct Registry {
  std::vector<GWCValueType*> types;
  int nextId = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// A plain pointer that the destructor clears, so that Instance() makes a new object after the
// registry has deleted the old one.
GWCBasicValueType* basicInstance = nullptr;

}  // namespace

bool GWCValueType::Release() {
  if (--useCount_ > 0) return false;
  delete this;
  return true;
}

GWCBasicValueType* GWCBasicValueType::Instance() {
  if (!basicInstance) basicInstance = new GWCBasicValueType();
  return basicInstance;
}

GWCBasicValueType::~GWCBasicValueType() {
  if (basicInstance == this) basicInstance = nullptr;
}

int GWCBasicValueType::Register(int firstId) {
  first_ = firstId;
  int id = firstId;
  // Numbers follow this order: from a firstId of 0, kindCString gets 0 and kindBitSet 11. The
  // count returned below and the range test in Create must match the length of this list.
  for (int* kind : {&kindCString, &kindStdString, &kindBool, &kindInt, &kindUInt, &kindDouble, &kindFloat, &kindShort,
                    &kindUShort, &kindChar, &kindMappedInt, &kindBitSet}) {
    *kind = id++;
  }
  return 12;
}

std::unique_ptr<GWCPropertyValue> GWCBasicValueType::Create(int datum, int kind, void* data) {
  if (first_ < 0 || kind < first_ || kind >= first_ + 12) return nullptr;
  auto value = std::make_unique<GWCPropertyValue>(datum, kind);
  // Null data makes the value own its storage.
  value->SetData(data, data == nullptr);
  return value;
}

namespace GWCValueTypes {

void Register(GWCValueType* type) {
  if (!type) return;
  // Counted even when the type is already registered, so each Register needs its own Unregister.
  type->AddRef();
  Registry& r = TheRegistry();
  if (IsRegistered(type)) return;
  r.types.push_back(type);
  r.nextId += type->Register(r.nextId);
}

void Unregister(GWCValueType* type) {
  Registry& r = TheRegistry();
  const auto found = std::find(r.types.begin(), r.types.end(), type);
  if (found == r.types.end()) return;
  // The entry has to go before Release, which deletes the type at its last use and would leave a
  // dangling pointer in the list.
  if (type->UseCount() <= 1) r.types.erase(found);
  type->Release();
}

std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data) {
  for (GWCValueType* type : TheRegistry().types) {
    if (auto value = type->Create(datum, kind, data)) return value;
  }
  return nullptr;
}

bool IsRegistered(const GWCValueType* type) {
  const Registry& r = TheRegistry();
  return std::find(r.types.begin(), r.types.end(), type) != r.types.end();
}

}  // namespace GWCValueTypes
