// The command-line page editor: it registers the add-in module, and loads
// the registered add-in as the page editor does to click one of its buttons
// on an HTML page.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace addin::host {

// The module's path and its class id as the registration names them; false
// when the add-in is not registered.
bool FindRegisteredModule(std::string& modulePath, std::string& clsid);

// Runs one command; the exit status: 0 when it was done (a page command:
// the page was changed and saved), 1 when it failed or did nothing, 2 for a
// usage error.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace addin::host
