#include <gtk/gtk.h>

#include "base/folder_lock.h"
#include "process/exit_on_signals.h"
#include "process/process_signals.h"
#include "teacher/class_commands.h"
#include "widgets/display_loss.h"
#include "widgets/widget_style.h"
#include "window/message_boxes.h"
#include "window/unit1.h"

int main(int argc, char** argv) {
  // The teacher's commands run without a display and without the folder lock.
  if (const auto status = tavuno::RunClassCommand(argc, argv)) return *status;
  tavuno::IgnoreFileSizeSignal();
  tavuno::ExitOnSignals();
  // Held until the program ends; the working folder is the current one.
  const tavuno::FolderLock folder_lock(tavuno::kFolderLockName);
  gtk_init(&argc, &argv);
  tavuno::ExitThroughHandlersWhenDisplayIsLost();
  // Also the box of a second start, shown before any window, has the design's look.
  tavuno::UseDesignStyle();
  // A second Tavuno in the same folder would share a.sh, ruvo.xls and
  // Tavuno.py with the first; it says so and leaves the first alone.
  if (folder_lock.HeldByAnother()) {
    tavuno::MessageBoxes("Tavuno").ShowPlainMessage("Tavuno 已经打开了。");
    return 0;
  }
  tavuno::TForm1 form1;
  form1.Show();
  gtk_main();
  return 0;
}
