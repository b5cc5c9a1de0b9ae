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
// Exit codes: 0 done, 1 wrong command line, 2 a file could not be read or
// written, 3 unbalanced blocks (nothing is written then).
#include <algorithm>
#include <cstdio>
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
