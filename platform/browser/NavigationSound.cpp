// The navigation click lives in the default value of the current user's key
// "AppEvents\Schemes\Apps\Explorer\Navigating\.Current". The outermost mute
// keeps the user's value beside it as "OriginalValue" and empties it; the
// matching restore writes it back and removes the copy.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/browser/WebBrowserHost.h"
#include "platform/registry/RegistryStore.h"

namespace platform::browser {
namespace {

namespace registry = platform::registry;

const std::vector<std::string> kSoundKey = {"AppEvents", "Schemes", "Apps", "Explorer", "Navigating", ".Current"};
const char kOriginalValue[] = "OriginalValue";

std::mutex g_soundLock;  // the preview and the snapshots use it from two threads
int g_nesting = 0;

registry::Value ExpandString(const std::string& text) {
  registry::Value value;
  value.type = registry::kExpandString;
  value.data = text;
  value.data.push_back('\0');
  return value;
}

bool IsText(const registry::Value& value) {
  return (value.type == registry::kString || value.type == registry::kExpandString) && !value.data.empty() &&
         value.data.back() == '\0';
}

// The text of a string value, without its terminating NUL.
std::string TextOf(const registry::Value& value) { return value.data.substr(0, value.data.find('\0')); }

}  // namespace

bool WebBrowserHost::MuteNavigationSound() {
  std::lock_guard<std::mutex> hold(g_soundLock);
  if (++g_nesting != 1) return true;
  // A copy left by a run that ended without restoring is the user's own
  // value; the emptied default beside it is not, and must not replace it.
  registry::Value kept;
  if (registry::GetValue(registry::Root::CurrentUser, kSoundKey, kOriginalValue, kept) != registry::Status::Ok) {
    registry::Value current;
    if (registry::GetValue(registry::Root::CurrentUser, kSoundKey, "", current) != registry::Status::Ok ||
        !IsText(current)) {
      return false;
    }
    if (registry::SetValue(registry::Root::CurrentUser, kSoundKey, kOriginalValue, ExpandString(TextOf(current))) !=
        registry::Status::Ok) {
      return false;
    }
  }
  return registry::SetValue(registry::Root::CurrentUser, kSoundKey, "", ExpandString("")) == registry::Status::Ok;
}

bool WebBrowserHost::RestoreNavigationSound() {
  std::lock_guard<std::mutex> hold(g_soundLock);
  // A restore without a mute must not leave the count below zero, or the
  // next mute would never reach the setting.
  g_nesting = std::max(g_nesting - 1, 0);
  if (g_nesting > 0) return true;
  registry::Value original;
  if (registry::GetValue(registry::Root::CurrentUser, kSoundKey, kOriginalValue, original) != registry::Status::Ok ||
      !IsText(original)) {
    return false;
  }
  if (registry::SetValue(registry::Root::CurrentUser, kSoundKey, "", ExpandString(TextOf(original))) !=
      registry::Status::Ok) {
    return false;
  }
  return registry::DeleteValue(registry::Root::CurrentUser, kSoundKey, kOriginalValue) == registry::Status::Ok;
}

}  // namespace platform::browser
