// The script optimiser beside the program: keeps or drops the conditional
// blocks of a runtime script by feature defines.
//
//   Quellix -x <destination> <feature defines> <global defines> <source>
//
// A define file holds lines "#define NAME"; the line "#alldef" defines every
// name. Either define file may be given as "" (none). In the source, lines
// whose text (after leading blanks) is one of
//
//   //#ifdef NAME    //#ifndef NAME    //#else    //#endif
//
// open, switch and close a block; blocks nest. The directive lines themselves
// are dropped, every other line is kept byte for byte while all its enclosing
// blocks hold. Because the directives are script comments, a script that
// never passed through here is still a valid script.
//
// Several menus of a site share one copy of a runtime script in their
// script folder, each generated with its own features. So that the last one
// generated does not take away what the others need, a script with blocks
// comes out with a first line "//#features NAME ..." ("//#features *" for
// every name), and the names an existing destination lists there are
// defined too.
//
// Exit codes: 0 done, 1 wrong command line, 2 a file could not be read or
// written, 3 unbalanced blocks (nothing is written then).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Files.h"

namespace {

struct Defines {
  bool all = false;
  std::set<std::string, std::less<>> names;

  bool Has(std::string_view name) const { return all || names.count(name) != 0; }
};

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool ReadDefines(const std::string& path, Defines& defines) {
  if (path.empty()) return true;
  std::string text;
  if (!platform::fs::ReadFile(path, text)) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Trim(std::string_view(text).substr(start, end - start));
    if (line == "#alldef") {
      defines.all = true;
    } else if (StartsWith(line, "#define ")) {
      defines.names.emplace(Trim(line.substr(8)));
    }
    start = end + 1;
  }
  return true;
}

constexpr std::string_view kFeaturesLine = "//#features";

bool IsName(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The features an earlier run wrote into the destination's first line; only
// that line is read, and a file without one adds nothing.
void ReadEarlierFeatures(const std::string& destination, Defines& defines) {
  std::ifstream in(destination, std::ios::binary);
  std::string line(4096, '\0');
  if (!in.getline(line.data(), static_cast<std::streamsize>(line.size()))) return;
  line.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount() - 1, 0)));
  std::string_view rest = Trim(line);
  if (!StartsWith(rest, kFeaturesLine)) return;
  rest.remove_prefix(kFeaturesLine.size());
  while (!(rest = TrimLeft(rest)).empty()) {
    const std::string_view name = rest.substr(0, rest.find(' '));
    rest.remove_prefix(name.size());
    if (name == "*") {
      defines.all = true;
    } else if (IsName(name)) {
      defines.names.emplace(name);
    }
  }
}

std::string FeaturesLine(const Defines& defines) {
  std::string line(kFeaturesLine);
  if (defines.all) return line + " *\n";
  for (const std::string& name : defines.names) {
    if (IsName(name)) line += ' ' + name;
  }
  return line + '\n';
}

bool HasBlocks(std::string_view source) {
  for (std::size_t at = source.find("//#if"); at != std::string_view::npos; at = source.find("//#if", at + 1)) {
    const std::size_t newline = source.rfind('\n', at);
    const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
    if (TrimLeft(source.substr(begin, at - begin)).empty()) return true;
  }
  return false;
}

// Returns false for unbalanced blocks.
bool Preprocess(std::string_view source, const Defines& defines, std::string& out) {
  struct Block {
    bool outerActive;
    bool condition;
    bool inElse;
  };
  std::vector<Block> blocks;
  bool active = true;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    end = end == std::string_view::npos ? source.size() : end + 1;
    const std::string_view line = source.substr(start, end - start);
    const std::string_view text = Trim(line.back() == '\n' ? line.substr(0, line.size() - 1) : line);
    start = end;
    if (StartsWith(text, "//#ifdef ") || StartsWith(text, "//#ifndef ")) {
      const bool negate = StartsWith(text, "//#ifndef ");
      const bool condition = defines.Has(Trim(text.substr(negate ? 10 : 9))) != negate;
      blocks.push_back({active, condition, false});
      active = active && condition;
    } else if (text == "//#else") {
      if (blocks.empty() || blocks.back().inElse) return false;
      blocks.back().inElse = true;
      active = blocks.back().outerActive && !blocks.back().condition;
    } else if (text == "//#endif") {
      if (blocks.empty()) return false;
      active = blocks.back().outerActive;
      blocks.pop_back();
    } else if (active) {
      out.append(line);
    }
  }
  return blocks.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || std::string_view(argv[1]) != "-x") {
    std::fprintf(stderr, "usage: %s -x <destination> <feature defines> <global defines> <source>\n", argv[0]);
    return 1;
  }
  const std::string destination = argv[2];
  Defines defines;
  if (!ReadDefines(argv[3], defines) || !ReadDefines(argv[4], defines)) {
    std::fprintf(stderr, "cannot read the define files\n");
    return 2;
  }
  std::string source;
  if (!platform::fs::ReadFile(argv[5], source)) {
    std::fprintf(stderr, "cannot read \"%s\"\n", argv[5]);
    return 2;
  }
  std::string out;
  out.reserve(source.size());
  if (HasBlocks(source)) {
    ReadEarlierFeatures(destination, defines);
    out = FeaturesLine(defines);
  }
  if (!Preprocess(source, defines, out)) {
    std::fprintf(stderr, "unbalanced //#ifdef blocks in \"%s\"\n", argv[5]);
    return 3;
  }
  try {
    // A generated script: replaced whole, not flushed (see GeneratedFiles).
    const platform::fs::GeneratedFiles generated;
    platform::fs::WriteFileAtomic(destination, out);
  } catch (const platform::fs::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return 0;
}
