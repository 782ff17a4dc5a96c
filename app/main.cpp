/*
 * Calls ExitOnSignals, starts GTK, then shows the form while gtk_main runs.
 */
#include <gtk/gtk.h>

#include "app/exit_on_signals.h"
#include "app/unit1.h"

int main(int argc, char** argv) {
  tavuno::ExitOnSignals();
  gtk_init(&argc, &argv);
  tavuno::TForm1 form1;
  form1.Show();
  gtk_main();
  return 0;
}
