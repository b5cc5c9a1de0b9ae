#include "platform/text/Collate.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dl/DynamicLibrary.h"
#include "platform/text/NoCase.h"
#include "platform/text/Utf8.h"

namespace platform::text {
namespace {

// glib's Unicode tables, loaded at the first fold: a window run has them
// mapped already, and a batch run, which never searches, never maps them.
struct Glib {
  using Normalize = char* (*)(const char*, long, int);
  using CaseFold = char* (*)(const char*, long);
  using Free = void (*)(void*);
  dl::DynamicLibrary* library = nullptr;
  Normalize normalize = nullptr;
  CaseFold casefold = nullptr;
  Free free = nullptr;
};
constexpr int kNormalizeAllCompose = 3;  // G_NORMALIZE_ALL_COMPOSE (NFKC)

const Glib* LoadGlib() {
  static const Glib* const glib = []() -> const Glib* {
    try {
      // Kept for the life of the process: folds may run until it ends.
      Glib found;
      found.library = new dl::DynamicLibrary("libglib-2.0.so.0");
      auto* library = found.library;
      found.normalize = library->Find<Glib::Normalize>("g_utf8_normalize");
      found.casefold = library->Find<Glib::CaseFold>("g_utf8_casefold");
      found.free = library->Find<Glib::Free>("g_free");
      if (found.normalize == nullptr || found.casefold == nullptr || found.free == nullptr) {
        delete library;
        return nullptr;
      }
      return new Glib(found);
    } catch (const dl::DynamicLibrary::Exception&) {
      return nullptr;
    }
  }();
  return glib;
}

std::string AsciiFolded(std::string text) {
  for (char& c : text) c = FoldAscii(c);
  return text;
}

// glib refuses text that is not UTF-8 and stops at NUL; both are mended
// here so that every text gets an answer.
std::string Clean(std::string_view utf8) {
  std::string text = IsValidUtf8(utf8) ? std::string(utf8) : RepairUtf8(utf8);
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

// The locale name the environment gives collation, as newlocale reads it.
std::string UserCollationName() {
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// The C locale orders by code point, capitals before every small letter: the
// folded text keeps the case-blind order the program always had.
bool IsPlainC(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

bool IsUtf8Locale(locale_t locale) {
  const char* codeset = nl_langinfo_l(CODESET, locale);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
  const std::string text = Clean(utf8);
  const Glib* glib = LoadGlib();
  // Without the tables, letters beyond ASCII keep their case.
  if (glib == nullptr) return AsciiFolded(text);
  char* normal = glib->normalize(text.data(), static_cast<long>(text.size()), kNormalizeAllCompose);
  if (normal == nullptr) return AsciiFolded(text);
  char* folded = glib->casefold(normal, -1);
  glib->free(normal);
  if (folded == nullptr) return AsciiFolded(text);
  std::string out(folded);
  glib->free(folded);
  return out;
}

Collator::Collator(const std::string& localeName) {
  const std::string name = localeName.empty() ? UserCollationName() : localeName;
  if (IsPlainC(name)) return;
  locale_t locale = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  // A locale of another character set would read UTF-8 bytes as its own.
  if (locale != static_cast<locale_t>(0) && !IsUtf8Locale(locale)) {
    ::freelocale(locale);
    locale = static_cast<locale_t>(0);
  }
  locale_ = locale;
}

Collator::~Collator() {
  if (locale_ != nullptr) ::freelocale(static_cast<locale_t>(locale_));
}

bool Collator::HasLocale() const { return locale_ != nullptr; }

std::string Collator::Key(std::string_view utf8) const {
  if (locale_ == nullptr) return AsciiFolded(std::string(utf8));
  const std::string text = Clean(utf8);
  const locale_t locale = static_cast<locale_t>(locale_);
  const std::size_t size = ::strxfrm_l(nullptr, text.c_str(), 0, locale);
  std::string key(size + 1, '\0');
  ::strxfrm_l(key.data(), text.c_str(), key.size(), locale);
  key.resize(size);
  return key;
}

}  // namespace platform::text
