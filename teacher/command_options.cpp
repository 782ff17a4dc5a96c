/*
 * Builds a GLib option table from the registered options and copies the results out. AddValue and
 * AddFlag keep the caller's pointers, so names and variables must outlive the call to Parse. Parse
 * lets GLib fill local slots and touches the caller's variables only after the whole line was
 * accepted; a refusal leaves them as they were.
 */
#include "teacher/command_options.h"

#include <glib.h>

#include <memory>

namespace tavuno {
namespace {

struct ContextFree {
  void operator()(GOptionContext* context) const { g_option_context_free(context); }
};
struct StrvFree {
  void operator()(char** strv) const { g_strfreev(strv); }
};

}  // namespace

void CommandOptions::AddValue(const char* name, std::optional<std::string>& value) {
  values_.push_back({name, &value});
}

void CommandOptions::AddFlag(const char* name, bool& flag) { flags_.push_back({name, &flag}); }

ParsedOptions CommandOptions::Parse(const std::vector<std::string>& arguments) const {
  // The table below holds addresses of these elements, so both vectors get their full size here
  // and must not grow afterwards.
  std::vector<char*> values(values_.size(), nullptr);
  std::vector<gboolean> flags(flags_.size(), FALSE);
  gboolean help = FALSE;
  char** words = nullptr;

  std::vector<GOptionEntry> entries;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    entries.push_back({values_[i].name, 0, 0, G_OPTION_ARG_FILENAME, &values[i], nullptr, nullptr});
  }
  for (std::size_t i = 0; i < flags_.size(); ++i) {
    entries.push_back({flags_[i].name, 0, 0, G_OPTION_ARG_NONE, &flags[i], nullptr, nullptr});
  }
  // GLib's own help would be English under the C locale these commands run
  // in; the commands print ours.
  entries.push_back({"help", 'h', 0, G_OPTION_ARG_NONE, &help, nullptr, nullptr});
  entries.push_back(
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &words, nullptr, nullptr});
  // GLib reads entries until one without a name; this zeroed one ends the table.
  entries.push_back({});

  const std::unique_ptr<GOptionContext, ContextFree> context(g_option_context_new(nullptr));
  g_option_context_set_help_enabled(context.get(), FALSE);
  g_option_context_add_main_entries(context.get(), entries.data(), nullptr);

  // GLib takes the program's name first and gives back what it did not use.
  char** strv = g_new0(char*, arguments.size() + 2);
  // Two arguments make four pointers: the name, both arguments and the null that ends the array.
  strv[0] = g_strdup("tavuno");
  for (std::size_t i = 0; i < arguments.size(); ++i) strv[i + 1] = g_strdup(arguments[i].c_str());
  GError* error = nullptr;
  const bool parsed = g_option_context_parse_strv(context.get(), &strv, &error);
  g_strfreev(strv);
  // Frees the word array on either return; the result holds copies.
  const std::unique_ptr<char*, StrvFree> words_owner(words);

  ParsedOptions result;
  if (!parsed) {
    result.refusal = error->message;
    g_error_free(error);
    for (char* value : values) g_free(value);
    return result;
  }
  for (std::size_t i = 0; i < values_.size(); ++i) {
    // An option not given leaves its slot null and the caller's optional untouched, which keeps it
    // distinct from an empty --name=.
    if (values[i]) {
      *values_[i].value = values[i];
      g_free(values[i]);
    }
  }
  for (std::size_t i = 0; i < flags_.size(); ++i) {
    if (flags[i]) *flags_[i].flag = true;
  }
  result.help = help;
  for (char** word = words; word && *word; ++word) result.words.emplace_back(*word);
  return result;
}

}  // namespace tavuno
