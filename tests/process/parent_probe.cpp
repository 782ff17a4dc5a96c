// Starts `sleep 1000` as a ChildProcess, writes its pid to the file named
// first, and waits until it is killed. With "end-with-parent" second, the
// sleep is started so that it ends with this process.
#include <glib.h>

#include <fstream>
#include <string>

#include "process/child_process.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  tavuno::ChildOptions options;
  options.argv = {"sleep", "1000"};
  options.end_with_parent = argc > 2 && std::string(argv[2]) == "end-with-parent";
  tavuno::ChildProcess child;
  if (!child.Start(std::move(options), [](tavuno::ChildResult) {})) return 1;
  {
    std::ofstream pid_file(std::string(argv[1]) + ".new");
    pid_file << child.Pid() << '\n';
  }
  std::rename((std::string(argv[1]) + ".new").c_str(), argv[1]);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
