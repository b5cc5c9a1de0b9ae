/*
 * Hands out menu numbers and removes menu files, going by nothing but the file names in the web's
 * menu folder. Script names are parsed into the numbers in use, and the smallest gap among them is
 * the next number. Deletion instead matches the prefix of one number, whatever the file's ending.
 * No state is kept between calls, so each answer reflects the folder as it is then.
 */
#include "addin/MenuFiles.h"

#include <algorithm>
#include <filesystem>

#include "addin/PathUtilities.h"

namespace addin {
namespace {

// The names of the folder's entries that are not folders themselves.
template <class Visit>
void ForEachFileName(const std::string& folder, Visit visit) {
  // Errors come back in codes instead of exceptions: a folder that cannot be opened gives no
  // names, and an error on the way ends the walk with the names seen so far.
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    visit(it->path().filename().string());
  }
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::optional<int> ParseMenuNumber(const std::string& fileName) {
  if (fileName.compare(0, 4, "menu") != 0) return std::nullopt;
  const std::size_t underscore = fileName.find('_', 4);
  if (underscore == std::string::npos) return std::nullopt;
  // For "menu12_m12_scr.js" the underscore is at 6, so the two characters from 4 on, "12", are
  // parsed.
  const std::optional<int> n = ParseLeadingNumber(std::string_view(fileName).substr(4, underscore - 4));
  if (!n || *n <= 0) return std::nullopt;
  return n;
}

std::vector<int> ListMenuNumbers(const std::string& menuFilesFolder) {
  std::vector<int> numbers;
  ForEachFileName(menuFilesFolder, [&](const std::string& name) {
    if (!EndsWith(name, "scr.js")) return;
    if (const std::optional<int> n = ParseMenuNumber(name)) numbers.push_back(*n);
  });
  return numbers;
}

int GetNextMenuNumber(const std::string& webRoot) {
  std::vector<int> numbers = ListMenuNumbers(GetMenuFilesFolder(webRoot));
  // The walk below needs ascending order. With 1, 2, 2, 12 the candidate goes to 2, then 3; the
  // second 2 is below it and changes nothing, and 12 ends the walk at 3.
  std::sort(numbers.begin(), numbers.end());
  int candidate = 1;
  for (int n : numbers) {
    if (n == candidate) {
      ++candidate;
    } else if (n > candidate) {
      break;
    }
  }
  return candidate;
}

std::vector<std::string> ListMenuFiles(const std::string& menuFilesFolder, int menuNumber) {
  // The underscore belongs to the prefix, so that menu 1 does not match "menu10_m10_scr.js".
  const std::string prefix = "menu" + std::to_string(menuNumber) + "_";
  std::vector<std::string> names;
  ForEachFileName(menuFilesFolder, [&](const std::string& name) {
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  });
  return names;
}

void DeleteMenuFiles(int menuNumber, const std::string& webRoot) {
  if (menuNumber <= 0) return;
  const std::string folder = GetMenuFilesFolder(webRoot);
  // The names are collected in full before the first deletion, so the folder does not change while
  // it is being read.
  for (const std::string& name : ListMenuFiles(folder, menuNumber)) {
    DeleteFileIfExists(JoinPath(folder, name, kPathSeparator));
  }
}

}  // namespace addin
