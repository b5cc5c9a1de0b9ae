// Keys of an INI file, reached through small value objects: a profile names
// the file, a section the file and section, a key all three.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Utilities {

class Profile {
 public:
  class Exception : public std::logic_error {
   public:
    explicit Exception(const std::string& message) : std::logic_error("Utilities.Profile: " + message) {}
  };

  class Key {
   public:
    Key(std::string file, std::string section, std::string key)
        : file_(std::move(file)), section_(std::move(section)), key_(std::move(key)) {}

    // Empty when the key or the file is missing.
    std::string GetString() const;
    std::string GetCString() const { return GetString(); }
    // The whole text must be a decimal integer, else boost::bad_lexical_cast.
    std::int32_t GetInt() const;
    // Creates file, section and key as needed; Exception "cannot set key value"
    // when the write fails.
    void SetString(const std::string& value) const;

   private:
    std::string file_;
    std::string section_;
    std::string key_;
  };

  class Section {
   public:
    Section(std::string file, std::string section) : file_(std::move(file)), section_(std::move(section)) {}
    Key GetKey(const std::string& key) const { return Key(file_, section_, key); }

   private:
    std::string file_;
    std::string section_;
  };

  explicit Profile(std::string file) : file_(std::move(file)) {}
  Section GetSection(const std::string& section) const { return Section(file_, section); }

  // One value when section and key are given; with an empty section the
  // section names, with an empty key the section's key names, each list joined
  // by single NUL characters. Missing parts read as empty text.
  static std::string Read(const std::string& file, const std::string& section, const std::string& key);

 private:
  std::string file_;
};

}  // namespace Utilities
