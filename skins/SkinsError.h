// The base of the skin subsystem's exceptions: "<Prefix>: <text>", and when
// it wraps another exception, a line feed and that exception's text. The
// cause is kept as text, so copying an exception stays cheap and safe.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace skins {

class Error : public std::runtime_error {
 public:
  Error(const std::string& prefix, const std::string& text) : std::runtime_error(prefix + ": " + text) {}
  Error(const std::string& prefix, const std::string& text, const std::exception& cause)
      : std::runtime_error(prefix + ": " + text + "\n" + cause.what()), hasCause_(true) {}

  bool HasCause() const { return hasCause_; }

 private:
  bool hasCause_ = false;
};

}  // namespace skins
