#include "platform/text/Collate.h"

#include <glib.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <memory>

#include "platform/text/Utf8.h"

namespace platform::text {
namespace {

struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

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
  const GText normal(g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), G_NORMALIZE_ALL_COMPOSE));
  if (!normal) return text;
  const GText folded(g_utf8_casefold(normal.get(), -1));
  return folded ? std::string(folded.get()) : text;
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
  if (locale_ == nullptr) return FoldCase(utf8);
  const std::string text = Clean(utf8);
  const locale_t locale = static_cast<locale_t>(locale_);
  const std::size_t size = ::strxfrm_l(nullptr, text.c_str(), 0, locale);
  std::string key(size + 1, '\0');
  ::strxfrm_l(key.data(), text.c_str(), key.size(), locale);
  key.resize(size);
  return key;
}

}  // namespace platform::text
