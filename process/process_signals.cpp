/*
 * Sets SIGXFSZ to ignored for the whole process; exec passes that on.
 */
#include "process/process_signals.h"

#include <signal.h>

namespace tavuno {

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tavuno
