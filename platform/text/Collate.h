// Text compared as people read it, in any script: a case fold for searching
// and a sort key that follows a language's rules (German puts "Ä" with "A",
// Swedish "å", "ä", "ö" after "z"). UTF-8 in and out; bytes that are not
// UTF-8 are repaired first, so no input fails.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// The text in compatibility-composed form with every letter case-folded:
// "Тема" and "тема", "Ägypten" and "A\u0308gypten" fold alike.
std::string FoldCase(std::string_view utf8);

// Sort keys of one language's collation; two texts order as their keys do
// under plain byte comparison. Built once per sort, then asked per text.
class Collator {
 public:
  // `localeName` names a locale ("de_DE.UTF-8"); empty takes the user's, as
  // LC_ALL, LC_COLLATE and LANG say. In the C locale, or when the locale
  // cannot be had, keys order by the bytes with ASCII letters folded.
  explicit Collator(const std::string& localeName = std::string());
  ~Collator();
  Collator(const Collator&) = delete;
  Collator& operator=(const Collator&) = delete;

  // False when the locale could not be had and the fallback order applies.
  bool HasLocale() const;
  std::string Key(std::string_view utf8) const;

 private:
  void* locale_ = nullptr;  // a locale_t; none for the fallback
};

}  // namespace platform::text
