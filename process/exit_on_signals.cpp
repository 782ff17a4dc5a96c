/*
 * Turns three ending signals into an ordinary exit from the GLib main loop, with status 128 plus
 * the signal's number: 143 for SIGTERM, which is 15.
 */
#include "process/exit_on_signals.h"

#include <glib-unix.h>
#include <signal.h>

#include <cstdlib>
#include <initializer_list>

namespace tavuno {
namespace {

gboolean ExitForSignal(gpointer number) { std::exit(128 + GPOINTER_TO_INT(number)); }

}  // namespace

void ExitOnSignals() {
  for (int number : {SIGTERM, SIGHUP, SIGINT}) {
    g_unix_signal_add(number, &ExitForSignal, GINT_TO_POINTER(number));
  }
}

}  // namespace tavuno
