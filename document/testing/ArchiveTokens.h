// Test helpers for the archive formats: records whose fields hold values
// derived from their offsets, and expected bytes written as a list of tokens
// so that a mismatch names the field where it starts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/SettingsFields.h"
#include "platform/archive/Archive.h"

namespace testing_tokens {

inline std::string StringFor(std::uint32_t offset) { return "s" + std::to_string(offset); }
inline StringList ListFor(std::uint32_t offset) {
  return {"a" + std::to_string(offset), "b" + std::to_string(offset)};
}
inline StringPairList PairsFor(std::uint32_t offset) {
  return {StringPair("p" + std::to_string(offset), "q" + std::to_string(offset))};
}

// Every int field its offset, every string StringFor, every list ListFor.
template <class Record>
void FillByOffset(Record& record, const FieldTable<Record>& table) {
  for (const FieldInfo& f : table.Fields()) {
    switch (f.kind) {
      case FieldKind::Int: *table.Int(record, f.offset) = static_cast<std::int32_t>(f.offset); break;
      case FieldKind::String: *table.String(record, f.offset) = StringFor(f.offset); break;
      case FieldKind::StringList: *table.List(record, f.offset) = ListFor(f.offset); break;
      case FieldKind::Other: break;
    }
  }
}

// Expected bytes, token by token. Tokens: I<n> the int n; S<n> StringFor(n);
// L<n> ListFor(n); P<n> PairsFor(n); E an empty string; Z<n> n zero bytes;
// any other token goes to `other`, which appends its bytes.
class Expected {
 public:
  using Other = std::function<void(const std::string& token, platform::archive::ArchiveWriter& out)>;

  Expected& Add(const std::string& tokens, const Other& other = nullptr) {
    std::istringstream in(tokens);
    std::string t;
    while (in >> t) {
      platform::archive::ArchiveWriter w;
      const char c = t[0];
      const bool numbered = t.size() > 1 && t.find_first_not_of("-0123456789", 1) == std::string::npos;
      const long n = numbered ? std::stol(t.substr(1)) : 0;
      if (c == 'I' && numbered) {
        w.WriteInt(static_cast<std::int32_t>(n));
      } else if (c == 'S' && numbered) {
        w.WriteString(StringFor(static_cast<std::uint32_t>(n)));
      } else if (c == 'L' && numbered) {
        const StringList list = ListFor(static_cast<std::uint32_t>(n));
        w.WriteInt(static_cast<std::int32_t>(list.size()));
        for (const std::string& s : list) w.WriteString(s);
      } else if (c == 'P' && numbered) {
        w.WriteInt(1);
        w.WriteString(PairsFor(static_cast<std::uint32_t>(n))[0].first);
        w.WriteString(PairsFor(static_cast<std::uint32_t>(n))[0].second);
      } else if (t == "E") {
        w.WriteString("");
      } else if (c == 'Z' && numbered) {
        w.WriteZeros(static_cast<std::size_t>(n));
      } else if (other) {
        other(t, w);
      } else {
        ADD_FAILURE() << "unknown token " << t;
      }
      parts_.emplace_back(t, w.Take());
    }
    return *this;
  }

  std::string Bytes() const {
    std::string all;
    for (const auto& p : parts_) all += p.second;
    return all;
  }

  // Names the first token whose bytes differ.
  ::testing::AssertionResult Matches(const std::string& actual) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      const std::string& want = parts_[i].second;
      if (actual.compare(at, want.size(), want) != 0) {
        return ::testing::AssertionFailure() << "bytes differ at token " << i << " \"" << parts_[i].first
                                             << "\" (byte " << at << ")" << (i > 0 ? " after \"" : "")
                                             << (i > 0 ? parts_[i - 1].first + "\"" : std::string());
      }
      at += want.size();
    }
    if (at != actual.size()) {
      return ::testing::AssertionFailure() << actual.size() - at << " bytes follow the last token";
    }
    return ::testing::AssertionSuccess();
  }

  // The tokens of one kind, e.g. every "I<n>".
  std::vector<std::uint32_t> Numbers(char kind) const {
    std::vector<std::uint32_t> out;
    for (const auto& p : parts_) {
      if (p.first[0] == kind && p.first.size() > 1 && p.first.find_first_not_of("0123456789", 1) == std::string::npos) {
        out.push_back(static_cast<std::uint32_t>(std::stoul(p.first.substr(1))));
      }
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::string>> parts_;
};

}  // namespace testing_tokens
