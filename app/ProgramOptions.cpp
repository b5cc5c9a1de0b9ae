#include "app/ProgramOptions.h"

#include <filesystem>
#include <sstream>
#include <utility>

namespace po = boost::program_options;

namespace {

bool Exists(const std::string& arg) {
  std::error_code ec;
  return std::filesystem::exists(arg, ec);
}

// The older switches: the value follows the switch without a separator (one
// "=" between them is dropped); the three-letter switches are tested before
// the one-letter ones. On this system an absolute path begins like a switch
// too ("/srv/menus/a.tws" like "/s"), so an argument is a path when it names
// something that exists, or when the text after the switch holds a folder
// that is not itself an absolute path: a mistyped "/srv/menus/typo.tws" must
// fail as a missing document, while "/i/tmp/h.ini" names an INI file.
std::pair<std::string, std::string> ParseSlashSwitch(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '/' || Exists(arg)) return {};
  const std::string text = arg.substr(1);
  std::string option;
  std::size_t length = 1;
  bool takesValue = true;
  if (text.compare(0, 3, "gal") == 0) {
    option = "gallery";
    length = 3;
  } else if (text.compare(0, 3, "fix") == 0) {
    option = "fix";
    length = 3;
    takesValue = false;
  } else if (text[0] == 'i') {
    option = "ini";
  } else if (text[0] == 'g') {
    option = "generate";
    takesValue = false;
  } else if (text[0] == 'x') {
    option = "xml";
  } else if (text[0] == 's') {
    option = "kvs";
  } else {
    return {};
  }
  const std::string rest = text.substr(length);
  const bool folders = rest.find('/') != std::string::npos;
  if (!takesValue) {
    if (folders) return {};
    // Given as a value, so that a document after the switch stays the
    // document rather than becoming the switch's value.
    return {option, "true"};
  }
  if (!rest.empty() && rest[0] == '=') return {option, rest.substr(1)};
  if (folders && rest[0] != '/') return {};
  return {option, rest};
}

po::options_description MakeDescription() {
  po::options_description d("Options", 80);
  d.add_options()                                                                  //
      ("help,h", "Display this information")                                       //
      ("version", "Display the program's version")                                 //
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
// What follows "--" is a document whatever it looks like, and stays as given.
std::vector<std::string> WithSwitchValues(const std::vector<std::string>& arguments) {
  std::vector<std::string> out = arguments;
  for (std::size_t i = 0; i < out.size() && out[i] != "--"; ++i) {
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

std::string ProgramOptions::HelpText() {
  std::ostringstream out;
  out << "Usage: Velliard [OPTION]... [DOCUMENT]\n"
         "Design a navigation menu for a web site in the menu document DOCUMENT (a\n"
         ".tws file), or in a new one. With --generate, --gallery or --kvs the\n"
         "program runs without a window and ends.\n"
         "\n"
      << Description()
      << "\n"
         "The older switches /g, /fix, /i<file>, /x<file>, /s<file> and /gal<name>\n"
         "stand for the options named beside them.\n";
  return out.str();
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
