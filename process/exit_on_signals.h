#pragma once

namespace tavuno {

// SIGTERM, SIGHUP and SIGINT end the program through exit() from the main
// loop rather than on the spot, so that its exit handlers run: a request
// under way is ended and its script, which holds the key, removed.
void ExitOnSignals();

}  // namespace tavuno
