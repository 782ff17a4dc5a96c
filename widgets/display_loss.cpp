#include "widgets/display_loss.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdlib>

namespace tavuno {
namespace {

#ifdef GDK_WINDOWING_X11
int ExitAfterLosingX(Display*) {
  // Xlib must not be called from here on; the exit handlers do not.
  std::exit(1);
}
#endif

}  // namespace

void ExitThroughHandlersWhenDisplayIsLost() {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(&ExitAfterLosingX);
#endif
}

}  // namespace tavuno
