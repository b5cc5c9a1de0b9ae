// Addresses inside pages: plain file paths, "file://" URLs and others, as the
// engine combines them with a page's address and reads them.
#pragma once

#include <optional>
#include <string>

namespace platform::html {

// `relative` resolved against `base`. A base that ends with "/" or names an
// existing folder is a folder; otherwise its last name is replaced. "." and
// ".." steps are resolved; absolute addresses are kept as they are.
std::string CombineUrl(const std::string& base, const std::string& relative);

// The file a local address names (without query or fragment); nothing for
// addresses of other schemes.
std::optional<std::string> FilePathOfUrl(const std::string& url);

}  // namespace platform::html
