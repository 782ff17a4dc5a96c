#include "classroom/hand_in_command.h"

#include <glib.h>
#include <signal.h>

#include <cstdio>
#include <initializer_list>

#include "classroom/hand_in.h"
#include "classroom/progress_store.h"

namespace tavuno {

std::vector<std::string> HandInArguments(const std::string& record_path,
                                         const std::string& class_folder, const std::string& name) {
  return {record_path, class_folder, name};
}

namespace {

template <typename Copy>
int RunCopy(const char* option, const std::vector<std::string>& arguments, Copy copy) {
  if (arguments.size() != 3) {
    std::fprintf(stderr, "tavuno %s: record, class folder and name expected\n", option);
    return 2;
  }
  // Tavuno may have ended while this copy was on its way; its reading end
  // of our standard error is gone then, and the copy must still be finished.
  // So must it when logging out asks the whole session to end: ended
  // half-way, it would leave its temporary file behind. Only SIGKILL, which
  // nothing can stop, ends it early.
  for (const int number : {SIGPIPE, SIGHUP, SIGTERM, SIGINT}) ::signal(number, SIG_IGN);
  try {
    copy(arguments[0], arguments[1], arguments[2]);
  } catch (const ProgressStoreError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int RunHandInCommand(const std::vector<std::string>& arguments) {
  return RunCopy(kHandInOption, arguments,
                 [](const std::string& record, const std::string& folder, const std::string& name) {
                   HandIn(ProgressStore(record), folder, name);
                 });
}

int RunReadBackCommand(const std::vector<std::string>& arguments) {
  return RunCopy(kReadBackOption, arguments,
                 [](const std::string& record, const std::string& folder, const std::string& name) {
                   // Where the record is to come back to, made here so that
                   // the window's main loop never waits on a disk.
                   gchar* record_folder = g_path_get_dirname(record.c_str());
                   g_mkdir_with_parents(record_folder, 0700);
                   g_free(record_folder);
                   ReadBackHandedIn(folder, name, record);
                 });
}

}  // namespace tavuno
