// A registry key named by one string: a root name and a path joined by
// backslashes ("HKEY_CURRENT_USER\Software\Quandor\TarnwickStudio\Settings").
// Every operation opens the key, does one thing and closes it again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/RegistryStore.h"

class RegistryKey {
 public:
  // Access rights and create dispositions as the registry numbers them.
  static constexpr std::uint32_t kKeyWrite = 0x20006;
  static constexpr std::uint32_t kCreatedNewKey = 1;
  static constexpr std::uint32_t kOpenedExistingKey = 2;

  // Splits on backslashes and keeps the non-empty pieces.
  explicit RegistryKey(const std::string& path);

  // Joins parts [first, last): a negative first counts from the end; a last
  // below 1 counts from the end too, 0 meaning through the last part.
  std::string JoinParts(int first, int last) const;
  std::string GetRootName() const { return JoinParts(0, 1); }
  std::string GetPath() const { return JoinParts(0, 0); }
  std::string GetSubKey() const { return JoinParts(1, 0); }
  // The root for the first part, or nothing when it names none of the six roots.
  std::optional<platform::registry::Root> GetRootKey() const;

  // Replaces the root part before use (a lookup that falls back from the
  // current user to the local machine).
  void SetRootName(const std::string& root);

  // True when the key can be opened; never throws.
  bool Exists() const;
  // Creates the key (or opens an existing one) and returns the disposition;
  // throws std::runtime_error "Cannot create key \"<path>\"".
  std::uint32_t Create(std::uint32_t access = kKeyWrite, std::uint32_t options = 0) const;

  // A named value under the key; the empty name is the key's default value.
  class Value {
   public:
    Value(const RegistryKey& key, std::string name) : key_(key), name_(std::move(name)) {}

    std::string GetFullName() const;
    // The text of a string value (REG_SZ, REG_EXPAND_SZ unexpanded, the first
    // string of REG_MULTI_SZ); std::runtime_error "Cannot get value \"...\""
    // when it cannot be read, std::invalid_argument "Incompatible value type
    // of \"...\"" for another type.
    std::string GetString() const;
    // Writes `data` with `type` into the existing key; std::runtime_error
    // "Cannot set value \"...\"" on failure.
    void Set(const std::string& data, std::uint32_t type) const;
    Value& operator=(const std::string& text);

   private:
    const RegistryKey& key_;
    std::string name_;
  };

 private:
  std::vector<std::string> SubKeyParts() const;

  std::vector<std::string> parts_;
};
