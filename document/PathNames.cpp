/*
 * Reads '\' and '/' alike, so a seam or a file name is found in either style; the `separator`
 * argument matters only where JoinPath has to add one.
 */
#include "document/PathNames.h"

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name, PathSeparator separator) {
  if (folder.empty()) return std::string(name);
  const bool folderHas = IsSeparator(folder.back());
  const bool nameHas = !name.empty() && IsSeparator(name.front());
  std::string out(folder);
  if (folderHas && nameHas) {
    name.remove_prefix(1);
  } else if (!folderHas && !nameHas) {
    out.push_back(separator == PathSeparator::Slash ? '/' : '\\');
  }
  out.append(name);
  return out;
}

std::string GetFileExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  // Cutting the folders off first keeps their dots from counting: "c:\dir.v2\file" leaves "file",
  // which has none.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string();
  return std::string(name.substr(dot + 1));
}
