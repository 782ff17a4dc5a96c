#pragma once

#include <glib.h>

#include <cstdio>
#include <string>

namespace tavuno::testing {

// Every warning, critical and error that GLib or GTK logs while it lives;
// they go to standard error in the program, where nobody reads them, and an
// error ends it.
class LoggedProblems {
 public:
  LoggedProblems() { previous_ = g_log_set_default_handler(&LoggedProblems::Record, this); }
  ~LoggedProblems() { g_log_set_default_handler(previous_, nullptr); }
  LoggedProblems(const LoggedProblems&) = delete;
  LoggedProblems& operator=(const LoggedProblems&) = delete;

  const std::string& Text() const { return text_; }
  // One line more, from a source other than the log.
  void Add(const std::string& problem) { text_ += problem; }

 private:
  static void Record(const gchar* domain, GLogLevelFlags level, const gchar* message,
                     gpointer self) {
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) == 0) return;
    const std::string problem = std::string(domain ? domain : "") + ": " + message + "\n";
    static_cast<LoggedProblems*>(self)->Add(problem);
    // An error ends the program as soon as this returns.
    std::fputs(problem.c_str(), stderr);
  }

  GLogFunc previous_;
  std::string text_;
};

}  // namespace tavuno::testing
