// The designer's command line: the menu document to edit, the hand-over INI
// file, and the options that select the batch actions. The older one-slash
// switches ("/g", "/i<file>", "/gal<name>", ...) map onto the long options.
#pragma once

#include <boost/program_options.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class ProgramOptions {
 public:
  // "Error: " + text; a cause's text follows on the next line.
  class Exception : public std::runtime_error {
   public:
    explicit Exception(const std::string& text, const std::string& causeText = std::string());
  };

  // Parses the arguments (without the program's own path); throws Exception
  // "invalid command line options" on any failure.
  explicit ProgramOptions(const std::vector<std::string>& arguments);

  bool Has(const std::string& option) const { return map_.count(option) != 0; }
  // The value of a string option; empty when not given.
  std::string Get(const std::string& option) const;

  // The options and their help texts.
  static const boost::program_options::options_description& Description();
  // What --help prints: the usage line, what the program does, the options.
  static std::string HelpText();

  std::string DocumentPath;
  std::string IniPath;

 private:
  boost::program_options::variables_map map_;
};
