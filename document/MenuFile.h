// Menu files (.tws): a container holding the settings archive "settings.kv"
// and the extension archive "settings.TWS". Writing goes through a private
// temporary folder below the system's temporary path ("KVTemp/~KVUP<n>"),
// created exclusively and removed on every path; those that runs killed
// meanwhile left behind (older versions also read through "KVTemp/~KVUP<n>up")
// go with the first save or open of a later run.
//
// Writing builds the whole container first and then replaces the target
// through a temporary file beside it, so a failure leaves the old file as it
// was. Reading takes the entries where they lie in the file's bytes, fills a
// scratch model and hands it over only when the whole file was read, so a
// damaged file leaves the caller's model as it was.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class MenuModel;
class MenuTreeListener;

namespace MenuFile {

// The text names the file and the reason. A file that cannot be read as a
// menu starts with kInvalidFormat.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first line of the error for a file that is not a menu file or a
// damaged one.
extern const char kInvalidFormat[];

// Replaces `model` with the menu of the file at `path`, its settings
// normalised; `listener` then hears that the model was reloaded. Items are
// recorded in the undo history as the model's recording flag says. Throws
// Exception.
void Read(const std::string& path, MenuModel& model, MenuTreeListener* listener);
// Validates the model's settings and saves the model to `path`. Throws
// Exception.
void Write(const std::string& path, MenuModel& model);

// The most entries a menu file may hold: it holds two archives, and a few
// files more are tolerated; a container claiming more is refused before
// anything is extracted.
constexpr std::uint32_t kMaxEntries = 64;

}  // namespace MenuFile
