// Dotted version numbers of up to four parts ("1.0", "4.0.3").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace gen {

class Version {
 public:
  class Exception : public std::runtime_error {
   public:
    // "Version: " + text.
    explicit Exception(const std::string& text);
    // Takes over another exception's text, without prefix.
    explicit Exception(const std::exception& other);
    // `text` with a wrapped exception whose text follows on a new line.
    Exception(const std::string& text, const Exception& inner);

    const char* what() const noexcept override { return text_.c_str(); }

   private:
    std::shared_ptr<const Exception> inner_;
    std::string text_;  // the message, then "\n" and the inner text when wrapped
  };

  // Parses "1.2.3.4": each piece is read as atoi reads it; an empty piece
  // throws; parts not given stay unset (-1); text after a fourth part is ignored.
  explicit Version(const std::string& text);

  // Part `i` (0 = major); -1 when unset.
  std::int32_t Part(std::size_t i) const { return parts_.at(i); }

  // Unset parts compare as 0, so 1 == 1.0 == 1.0.0.0.
  int Compare(const Version& other) const;

  friend bool operator==(const Version& a, const Version& b) { return a.Compare(b) == 0; }
  friend bool operator!=(const Version& a, const Version& b) { return a.Compare(b) != 0; }
  friend bool operator<(const Version& a, const Version& b) { return a.Compare(b) < 0; }
  friend bool operator<=(const Version& a, const Version& b) { return a.Compare(b) <= 0; }
  friend bool operator>(const Version& a, const Version& b) { return a.Compare(b) > 0; }
  friend bool operator>=(const Version& a, const Version& b) { return a.Compare(b) >= 0; }

 private:
  static constexpr std::int32_t kUnset = -1;
  std::array<std::int32_t, 4> parts_;
};

}  // namespace gen
