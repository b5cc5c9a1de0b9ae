// Joining and splitting the program's stored paths, which may use '\' or '/'.
#pragma once

#include <string>
#include <string_view>

enum class PathSeparator { Backslash = 0, Slash = 1 };

// Puts one separator at the seam: adds one when neither side has one, drops
// the name's own when both do; an empty folder gives the name unchanged.
std::string JoinPath(std::string_view folder, std::string_view name, PathSeparator separator = PathSeparator::Backslash);

// The text after the last '.' of the file name (not of a folder); empty when
// there is none or it ends the name.
std::string GetFileExtension(std::string_view path);
