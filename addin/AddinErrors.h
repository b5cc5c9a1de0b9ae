// The add-in's two kinds of failure and the checks that raise them.
//
// Neither derives from std::exception: the commands tell them apart from
// standard exceptions and from the object model's own errors, and
// FatalAddinException derives from AddinException, so a handler names the
// fatal kind first.
#pragma once

#include <string>

#include "addin/Host.h"

namespace addin {

// A condition the user can put right: no page, the wrong view, nothing
// selected, a file that cannot be read or written.
class AddinException {
 public:
  explicit AddinException(std::string message) : message_(std::move(message)) {}
  virtual ~AddinException() = default;
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// A call into the page editor that failed, or a bad argument.
class FatalAddinException : public AddinException {
 public:
  using AddinException::AddinException;
};

// Each check takes the calling operation's name and a line number of its
// own; only CheckArgument puts them into its text.

// Any result but 0 (S_FALSE included) fails.
void RaiseIfFailed(HResult result, const char* function, int line, const std::string& text);
void RaiseIfFalse(bool condition, const char* function, int line, const std::string& text);
void CheckArgument(bool condition, const char* function, int line);
// Anything but 0 and E_NOINTERFACE fails.
void CheckInterfaceResult(HResult result);

// A call through the object model's wrappers (property sets, Delete, bars
// and controls): a failure raises the model's own error, HostError.
void CheckWrapped(HResult result);

}  // namespace addin
