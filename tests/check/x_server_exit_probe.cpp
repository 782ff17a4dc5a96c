// Starts a check's X server, prints where its socket is once it takes
// clients, and ends by exit() with the server still there, as Tavuno ends
// on SIGTERM.
#include <cstdlib>
#include <iostream>

#include "check/x_server.h"
#include "tests/check/sandbox_runner.h"

int main() {
  std::unique_ptr<tavuno::XServer> server = tavuno::testing::ReadyXServer();
  if (!server) return 1;
  std::cout << server->Files().socket << std::endl;
  std::exit(0);
}
