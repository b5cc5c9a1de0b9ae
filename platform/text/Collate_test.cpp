/*
 * Checks case folding and collation keys against small tables of words. Folding is judged by
 * whether two spellings give equal folds, ordering by sorting on the keys and comparing the whole
 * sequence. What depends on an installed locale is compared when HasLocale reports one and is
 * skipped otherwise. The last test changes LC_ALL for the whole process and puts it back before
 * its first assertion, so an early exit cannot leave it changed.
 */
#include "platform/text/Collate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace platform::text {
namespace {

TEST(CollateTest, FoldCaseMatchesCaseVariantsInEveryScript) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const Case& c : {
           Case{"Тема", "тема", true},
           Case{"ТЕМА", "тема", true},
           Case{"Ägypten", "ägypten", true},
           Case{"A\xCC\x88gypten", "ägypten", true},  // A + combining diaeresis
           Case{"Straße", "STRASSE", true},
           Case{"ΣΊΣΥΦΟΣ", "σίσυφος", true},
           Case{"Ærø", "ærø", true},
           Case{"AmberFlat", "amberflat", true},
           Case{"Ägypten", "agypten", false},
           Case{"тема", "тёма", false},
       }) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same);
  }
  // Bytes that are not UTF-8 still give an answer, and a NUL does not cut it.
  EXPECT_FALSE(FoldCase(std::string("AB\xFF\0C", 5)).empty());
  // The length is passed because a bare literal would end at the NUL; finding the folded letter
  // shows that the bytes after it were still read.
  EXPECT_NE(FoldCase(std::string("AB\0C", 4)).find('c'), std::string::npos);
}

TEST(CollateTest, KeysOrderWordsAsTheLanguageDoes) {
  struct Case {
    const char* locale;
    std::vector<std::string> words;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", {"Zebra", "Öl", "Äpfel", "apfel", "Ober", "Affe"}, {"Affe", "apfel", "Äpfel", "Ober", "Öl", "Zebra"}},
      {"sv_SE.UTF-8", {"ö", "Zon", "å", "ä", "Apa", "Ål"}, {"Apa", "Zon", "å", "Ål", "ä", "ö"}},
      // "ё" goes with "е", not after "я".
      {"ru_RU.UTF-8", {"Яблоко", "ёж", "арбуз", "Банан", "Ель"}, {"арбуз", "Банан", "ёж", "Ель", "Яблоко"}},
      // Without a language the order stays the case-blind one of the code points.
      {"C", {"beta", "Alpha", "Ärger", "zeta"}, {"Alpha", "beta", "zeta", "Ärger"}},
  };
  int missing = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const Collator collator(c.locale);
    // The C row is let through because HasLocale is false there too, and the fallback order is
    // what it compares.
    if (!collator.HasLocale() && std::string(c.locale) != "C") {
      ++missing;
      std::cout << "locale " << c.locale << " is not installed (scripts/install-deps.sh makes it); not compared\n";
      continue;
    }
    std::vector<std::string> words = c.words;
    std::stable_sort(words.begin(), words.end(),
                     [&](const std::string& a, const std::string& b) { return collator.Key(a) < collator.Key(b); });
    EXPECT_EQ(words, c.want);
  }
  // Three is the number of rows naming a language's locale; keep it in step with the table.
  if (missing == 3) GTEST_SKIP() << "none of the languages' locales is installed";
}

TEST(CollateTest, TheUsersLocaleComesFromTheEnvironment) {
  const char* saved = std::getenv("LC_ALL");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("LC_ALL", "sv_SE.UTF-8", 1);
  // Each collator has to be built while its own LC_ALL value is in force; the keys are asked for
  // after the variable is restored.
  const Collator swedish;
  ::setenv("LC_ALL", "C", 1);
  const Collator plain;
  // An unset variable and an empty one are different states, so the one that was found is put
  // back.
  if (saved != nullptr) {
    ::setenv("LC_ALL", previous.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  EXPECT_FALSE(plain.HasLocale());
  if (!swedish.HasLocale()) GTEST_SKIP() << "locale sv_SE.UTF-8 is not installed";
  EXPECT_LT(swedish.Key("z"), swedish.Key("ä"));
}

}  // namespace
}  // namespace platform::text
