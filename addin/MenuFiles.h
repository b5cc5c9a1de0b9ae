// The menus' files in the web's "menu-files" folder: their names are the only
// record of which menu numbers are taken.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace addin {

// The number of a name "menu<N>_...": the digits that begin the text between
// "menu" and the first underscore, when greater than 0.
std::optional<int> ParseMenuNumber(const std::string& fileName);
// The numbers of the script files ("...scr.js") in the folder; none for a
// missing folder.
std::vector<int> ListMenuNumbers(const std::string& menuFilesFolder);
// The smallest positive number that no script file of the web uses.
int GetNextMenuNumber(const std::string& webRoot);

// The names of the entries of the folder, folders aside, that begin with
// "menu<N>_".
std::vector<std::string> ListMenuFiles(const std::string& menuFilesFolder, int menuNumber);
// Deletes the menu's files from the web's "menu-files" folder; failures are
// ignored. Nothing for a number of 0 or less.
void DeleteMenuFiles(int menuNumber, const std::string& webRoot);

}  // namespace addin
