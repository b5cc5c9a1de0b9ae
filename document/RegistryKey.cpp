/*
 * Splits a backslash-separated path into parts once, then treats the first part as the root and
 * the rest as the subkey path for each call to the registry store. No handle or cached data is
 * kept, so two calls can see different registry contents. A Value holds its key by reference, so
 * the key must outlive it. Failures of the store and an unknown root both end in the same
 * exception.
 */
#include "document/RegistryKey.h"

#include <algorithm>
#include <stdexcept>

namespace reg = platform::registry;

RegistryKey::RegistryKey(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = path.find('\\', start);
    const std::size_t stop = end == std::string::npos ? path.size() : end;
    if (stop > start) parts_.push_back(path.substr(start, stop - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

std::string RegistryKey::JoinParts(int first, int last) const {
  const int n = static_cast<int>(parts_.size());
  if (n == 0) return std::string();
  if (first < 0) first += n;
  const int lastIndex = last < 1 ? n + last - 1 : last - 1;
  // This test must come before the clamping. With one part, GetSubKey asks for first 1 and gets
  // lastIndex 0, so the result is empty; clamped first, both would be 0 and the root would come
  // back as its own subkey.
  if (first > lastIndex) return std::string();
  first = std::clamp(first, 0, n - 1);
  const int end = std::clamp(lastIndex, 0, n - 1);
  std::string out;
  for (int i = first; i <= end; ++i) {
    if (i > first) out.push_back('\\');
    out += parts_[static_cast<std::size_t>(i)];
  }
  return out;
}

std::optional<reg::Root> RegistryKey::GetRootKey() const {
  if (parts_.empty()) return std::nullopt;
  return reg::RootFromName(parts_.front());
}

std::vector<std::string> RegistryKey::SubKeyParts() const {
  if (parts_.size() < 2) return {};
  return std::vector<std::string>(parts_.begin() + 1, parts_.end());
}

void RegistryKey::SetRootName(const std::string& root) {
  if (parts_.empty()) {
    parts_.push_back(root);
  } else {
    parts_.front() = root;
  }
}

bool RegistryKey::Exists() const {
  const auto root = GetRootKey();
  return root && reg::KeyExists(*root, SubKeyParts());
}

std::uint32_t RegistryKey::Create(std::uint32_t /*access*/, std::uint32_t /*options*/) const {
  const auto root = GetRootKey();
  bool created = false;
  // An unknown root stops the condition before the store is called, and `created` counts only
  // after an Ok status.
  if (!root || reg::CreateKey(*root, SubKeyParts(), created) != reg::Status::Ok) {
    throw std::runtime_error("Cannot create key \"" + GetPath() + "\"");
  }
  return created ? kCreatedNewKey : kOpenedExistingKey;
}

std::string RegistryKey::Value::GetFullName() const {
  const std::string path = key_.GetPath();
  return path.empty() ? name_ : path + "\\" + name_;
}

std::string RegistryKey::Value::GetString() const {
  const auto root = key_.GetRootKey();
  reg::Value value;
  if (!root || reg::GetValue(*root, key_.SubKeyParts(), name_, value) != reg::Status::Ok) {
    throw std::runtime_error("Cannot get value \"" + GetFullName() + "\"");
  }
  // The stored size counts the terminating NUL; a value of size 0 is empty.
  std::string text = value.data;
  if (!text.empty()) text.pop_back();
  if (value.type == reg::kString || value.type == reg::kExpandString || value.type == reg::kMultiString) {
    const std::size_t nul = text.find('\0');
    // A multi-string "one\0two" is cut to "one" here.
    if (nul != std::string::npos) text.resize(nul);
    return text;
  }
  // The type is judged after a successful read, so a missing value gives runtime_error and never
  // this exception.
  throw std::invalid_argument("Incompatible value type of \"" + GetFullName() + "\"");
}

void RegistryKey::Value::Set(const std::string& data, std::uint32_t type) const {
  const auto root = key_.GetRootKey();
  reg::Value value{type, data};
  // String types are stored with their terminating NUL, so that the text
  // reads back whole.
  if (type == reg::kString || type == reg::kExpandString || type == reg::kMultiString) value.data.push_back('\0');
  if (!root || reg::SetValue(*root, key_.SubKeyParts(), name_, value) != reg::Status::Ok) {
    throw std::runtime_error("Cannot set value \"" + GetFullName() + "\"");
  }
}

// Assignment writes to the registry at once; the Value object itself, its key and name, stays as
// it was.
RegistryKey::Value& RegistryKey::Value::operator=(const std::string& text) {
  Set(text, reg::kString);
  return *this;
}
