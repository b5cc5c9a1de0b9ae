// Menu files (.tws): a container holding the settings archive "settings.kv"
// and the extension archive "settings.TWS".
//
// Writing packs the whole container in memory and replaces the target
// through one temporary file beside it, synced before it is renamed, so a
// failure leaves the old file as it was. Reading takes the entries where they
// lie in the file's bytes, fills a scratch model and hands it over only when
// the whole file was read, so a damaged file leaves the caller's model as it
// was. What the file held that is not read (other entries, bytes after the
// last entry or after either archive) goes with the model and is written back
// in its place. Neither needs a temporary folder; the first of a run clears
// away those that older versions' killed runs left below the system's
// temporary path ("KVTemp/~KVUP<n>", "KVTemp/~KVUP<n>up").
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

// The largest menu file read or written (256 MiB): the file is read whole,
// and a menu of millions of items takes far less.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{256} * 1024 * 1024;

}  // namespace MenuFile
