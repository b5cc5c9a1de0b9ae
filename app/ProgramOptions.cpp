#include "app/ProgramOptions.h"

#include <filesystem>
#include <utility>

namespace po = boost::program_options;

namespace {

// On this system an absolute path begins like an older switch. An argument
// with a second '/', or whose first folder exists, is a path: a mistyped
// "/srv/menus/typo.tws" must fail as a missing document, not run as "/s".
bool IsAbsolutePath(const std::string& arg) {
  const std::size_t second = arg.find('/', 1);
  if (second != std::string::npos) return true;
  std::error_code ec;
  return std::filesystem::exists(arg, ec);
}

std::string StripLeadingEquals(const std::string& value) {
  return (!value.empty() && value[0] == '=') ? value.substr(1) : value;
}

// The older switches: the value follows the switch without a separator; the
// three-letter switches are tested before the one-letter ones.
std::pair<std::string, std::string> ParseSlashSwitch(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '/' || IsAbsolutePath(arg)) return {};
  const std::string text = arg.substr(1);
  if (text.compare(0, 3, "gal") == 0) return {"gallery", StripLeadingEquals(text.substr(3))};
  if (text.compare(0, 3, "fix") == 0) return {"fix", "true"};
  switch (text[0]) {
    case 'i':
      return {"ini", StripLeadingEquals(text.substr(1))};
    case 'g':
      return {"generate", std::string()};
    case 'x':
      return {"xml", StripLeadingEquals(text.substr(1))};
    case 's':
      return {"kvs", StripLeadingEquals(text.substr(1))};
    default:
      return {};
  }
}

po::options_description MakeDescription() {
  po::options_description d("Options", 80);
  d.add_options()                                                                  //
      ("help", "Display this information")                                         //
      ("edit", po::value<std::string>(), "Provide a TWS file to edit")             //
      ("gallery", po::value<std::string>(), "(/gal) Rebuild <arg> gallery")        //
      ("fix", po::value<bool>()->implicit_value(true), "(/fix) Force generator to fix data on load")  //
      ("ini", po::value<std::string>(), "(/i) Provide an INI file <arg>")          //
      ("generate", po::value<bool>()->implicit_value(true), "(/g) Request output generation")         //
      ("xml", po::value<std::string>(), "(/x) Provide an XML file <arg> with structure")              //
      ("kvs", po::value<std::string>(), "(/s) Specify target KVS file as <arg>");
  return d;
}

bool IsBooleanWord(const std::string& s) {
  for (const char* word : {"true", "false", "yes", "no", "on", "off", "1", "0"}) {
    if (s == word) return true;
  }
  return false;
}

// "--generate" and "--fix" count by their presence: given bare, they take the
// value true, so that a following document path is not read as their value.
std::vector<std::string> WithSwitchValues(const std::vector<std::string>& arguments) {
  std::vector<std::string> out = arguments;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if ((out[i] == "--generate" || out[i] == "--fix") && !(i + 1 < out.size() && IsBooleanWord(out[i + 1]))) {
      out[i] += "=true";
    }
  }
  return out;
}

}  // namespace

ProgramOptions::Exception::Exception(const std::string& text, const std::string& causeText)
    : std::runtime_error("Error: " + text + (causeText.empty() ? std::string() : "\n" + causeText)) {}

const po::options_description& ProgramOptions::Description() {
  static const po::options_description description = MakeDescription();
  return description;
}

ProgramOptions::ProgramOptions(const std::vector<std::string>& arguments) {
  try {
    po::positional_options_description positional;
    positional.add("edit", 1);
    po::store(po::command_line_parser(WithSwitchValues(arguments))
                  .options(Description())
                  .positional(positional)
                  .extra_parser(ParseSlashSwitch)
                  .run(),
              map_);
    po::notify(map_);
    if (map_.count("ini")) IniPath = map_["ini"].as<std::string>();
    if (map_.count("edit")) DocumentPath = map_["edit"].as<std::string>();
  } catch (const std::exception& e) {
    throw Exception("invalid command line options", e.what());
  }
}

std::string ProgramOptions::Get(const std::string& option) const {
  const auto it = map_.find(option);
  if (it == map_.end()) return std::string();
  const std::string* value = boost::any_cast<std::string>(&it->second.value());
  return value != nullptr ? *value : std::string();
}
