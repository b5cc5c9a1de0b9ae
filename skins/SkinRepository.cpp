/*
 * Search text is cut into a set of terms and handed to the base database class, which matches,
 * pages and counts; Find, Count and Search share one parser, so a text means the same to all
 * three. Construction sets up the base first and then imports the known-scheme catalogue, which a
 * read-only repository skips. The rotated counterpart is found by building renamed candidates and
 * asking the database for them in turn until one is stored.
 */
#include "skins/SkinRepository.h"

#include <cctype>
#include <filesystem>
#include <utility>

#include "document/RegistryKey.h"
#include "platform/fs/Files.h"
#include "platform/sqlite/Sqlite3x.h"
#include "platform/text/NoCase.h"
#include "skins/KnownSchemes.h"

namespace {

// Prefixes that name the same skin turned the other way, vertical first.
const std::set<std::pair<std::string, std::string>>& RotationPairs() {
  static const std::set<std::pair<std::string, std::string>> pairs = {
      {"v_", ""},         {"ver_", ""},         {"ver_", "hor_"},         {"vertical", ""},
      {"vertical_", ""},  {"vertical_", "hor_"}, {"vertical_", "horizontal_"},
  };
  return pairs;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  // The size check also serves FindPair, which cuts prefix.size() characters off a matching name
  // and needs that position to lie inside it. An empty prefix matches every text.
  return text.size() >= prefix.size() &&
         platform::text::EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

}  // namespace

std::set<std::string> TagParser::ParseString(const std::string& text) {
  std::set<std::string> tags;
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string term;
  bool quoted = false;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c == ' ' && !quoted) {
      if (!term.empty()) tags.insert(std::move(term));
      // After the move the term's content is unspecified, so it is cleared before it is filled
      // again.
      term.clear();
    } else if (c == '"' || c == '\'') {
      // An opening quote ends the term before it, but a closing quote ends nothing: ab"cd"ef gives
      // "ab" and "cdef". Either quote character closes the other, and an unclosed phrase runs to
      // the end of the text.
      if (!quoted && !term.empty()) {
        tags.insert(std::move(term));
        term.clear();
      }
      quoted = !quoted;
    } else {
      term.push_back(c);
    }
  }
  if (!term.empty()) tags.insert(std::move(term));
  return tags;
}

std::set<std::string> TagParser::WordsOf(const std::string& name) {
  enum Kind { kOther, kLower, kUpper, kDigit };
  auto kind = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return kLower;  // a letter of another script: kept, without case
    if (std::islower(u)) return kLower;
    if (std::isupper(u)) return kUpper;
    if (std::isdigit(u)) return kDigit;
    return kOther;
  };
  std::set<std::string> words;
  std::string word;
  auto end = [&] {
    // A lone digit stays a word, so "Menu2" keeps its "2". Size is counted in bytes, so a single
    // letter encoded in several bytes is kept as well.
    const bool letter = word.size() == 1 && kind(word[0]) != kDigit;
    if (!word.empty() && !letter && word != "favorite") words.insert(word);
    word.clear();
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const Kind k = kind(name[i]);
    if (k == kOther) {
      end();
      continue;
    }
    if (!word.empty()) {
      // A word in progress means the previous byte was added to it, so i - 1 is in range and not a
      // separator.
      const Kind before = kind(name[i - 1]);
      const bool next = i + 1 < name.size() && kind(name[i + 1]) == kLower;
      // In "HTMLMenu2" the second M follows a capital and precedes a small letter, so "html" ends
      // there; the 2 then ends "menu".
      if ((k == kDigit) != (before == kDigit) || (k == kUpper && before == kLower) ||
          (k == kUpper && before == kUpper && next)) {
        end();
      }
    }
    word.push_back(k == kUpper ? static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))) : name[i]);
  }
  end();
  return words;
}

SkinRepository::SkinRepository() : SkinRepository(GetDefaultDatabasePath()) {}

SkinRepository::SkinRepository(const std::string& databasePath) : SkinDatabaseMapper(databasePath) {
  // The base is complete by now, so the import can work through it. An exception from here leaves
  // no repository behind.
  KnownSchemes(*this).Import();
}

SkinRepository::SkinRepository(const std::string& databasePath, const std::vector<std::string>& catalogueFolders)
    : SkinDatabaseMapper(databasePath) {
  KnownSchemes(*this, catalogueFolders).Import();
}

SkinRepository::SkinRepository(const std::string& databasePath, const std::vector<std::string>& catalogueFolders,
                               Access access, DamageMark mark)
    : SkinDatabaseMapper(databasePath, access, mark) {
  if (!IsReadOnly()) KnownSchemes(*this, catalogueFolders).Import();
}

std::string SkinRepository::GetDefaultDatabasePath() {
  try {
    const RegistryKey shell(
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    const std::filesystem::path data = platform::fs::ToNative(RegistryKey::Value(shell, "Common AppData").GetString());
    return (data / "Quandor" / "Tarnwick" / "skins").string();
  } catch (const std::exception& e) {
    throw Exception("internal error", e);
  }
}

std::vector<Skin> SkinRepository::Find(const std::string& searchText, int count, int offset) const {
  std::vector<Skin> skins;
  FindByTags(skins, TagParser::ParseString(searchText), count, offset);
  return skins;
}

int SkinRepository::Count(const std::string& searchText) const {
  return CountByTags(TagParser::ParseString(searchText));
}

SkinRepository::SearchResult SkinRepository::Search(const std::string& searchText, int count, int offset) const {
  const std::set<std::string> terms = TagParser::ParseString(searchText);
  SearchResult result;
  // One read transaction: both queries see the same state of the file.
  sqlite3x::sqlite3_transaction_guard reading(GetConnection());
  FindByTags(result.skins, terms, count, offset);
  result.total = CountByTags(terms);
  reading.commit();
  return result;
}

Skin SkinRepository::FindPair(const std::string& name) const {
  // Every name starts with the empty prefix, so an empty one would otherwise search for bare
  // prefixes such as "v_".
  if (name.empty()) throw Exception("unable to find pair");
  std::set<std::string> candidates;
  for (const auto& [first, second] : RotationPairs()) {
    // Each pair is tried in both directions, and the rest of the name keeps its case.
    // "vertical_blue.sbs" gives "blue.sbs", "hor_blue.sbs" and "horizontal_blue.sbs", but also
    // unlikely names such as "v_vertical_blue.sbs", because the empty prefix matches too.
    if (StartsWithNoCase(name, first)) candidates.insert(second + name.substr(first.size()));
    if (StartsWithNoCase(name, second)) candidates.insert(first + name.substr(second.size()));
  }
  // The set is walked in byte order, not in the order of the pairs: with both stored, "blue.sbs"
  // wins over "hor_blue.sbs".
  for (const std::string& candidate : candidates) {
    const std::string guid = FindGuidByComponent(candidate);
    if (!guid.empty()) return Get(guid);
  }
  return Skin();
}
