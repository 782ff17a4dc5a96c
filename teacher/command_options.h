#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavuno {

// What one teacher's command was given, as GOptionContext read it.
struct ParsedOptions {
  bool help = false;               // -h or --help was among the options
  std::vector<std::string> words;  // what is no option, in the order given
  std::string refusal;             // why GLib refused the options; empty when it did not
};

// The options of one teacher's command (what follows the command itself),
// read by GOptionContext, so that --name=value, "--" before a word that
// begins with a dash and a missing value all behave as in other GLib
// programs. Values and words are taken as bytes, as file names are: a
// teacher's folder may well have a Chinese name in any locale.
class CommandOptions {
 public:
  // --name VALUE or --name=VALUE; the last one given counts.
  void AddValue(const char* name, std::optional<std::string>& value);
  // --name.
  void AddFlag(const char* name, bool& flag);

  ParsedOptions Parse(const std::vector<std::string>& arguments) const;

 private:
  struct Value {
    const char* name;
    std::optional<std::string>* value;
  };
  struct Flag {
    const char* name;
    bool* flag;
  };
  std::vector<Value> values_;
  std::vector<Flag> flags_;
};

}  // namespace tavuno
