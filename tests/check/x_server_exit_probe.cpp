// Starts a check's X server, prints where its socket is once it takes
// clients, and ends by exit() with the server still there, as Tavuno ends
// on SIGTERM. With --kept-in-a-static, the server is held by an object made
// before it and ended by that object's destructor as the program returns,
// as a static runner holds its servers.
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "check/x_server.h"
#include "tests/check/sandbox_runner.h"

namespace {

std::unique_ptr<tavuno::XServer>& Kept() {
  static std::unique_ptr<tavuno::XServer> kept;
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  const bool kept_in_a_static = argc > 1 && std::string_view(argv[1]) == "--kept-in-a-static";
  if (kept_in_a_static) Kept().reset();
  std::unique_ptr<tavuno::XServer> server = tavuno::testing::ReadyXServer();
  if (!server) return 1;
  std::cout << server->Files().socket << std::endl;
  if (kept_in_a_static) {
    Kept() = std::move(server);
    return 0;
  }
  std::exit(0);
}
