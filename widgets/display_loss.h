#pragma once

namespace tavuno {

// When the connection to the display breaks (the X server ends, the session
// is logged out), GDK ends the program on the spot with _exit(), and the exit
// handlers that end a request and remove its script, which holds the key,
// never run. From this call on such an end goes through exit() instead.
// Call it after gtk_init.
void ExitThroughHandlersWhenDisplayIsLost();

}  // namespace tavuno
