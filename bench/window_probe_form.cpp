// Starts the trainer's window exactly as the program does and ends once it
// has been drawn. The exercise list comes from the ruvocode folder beside
// this probe, or from the program folder given as the only argument.
#include <gtk/gtk.h>

#include "bench/window_probe_exit.h"
#include "window/unit1.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  tavuno::FormServices services = tavuno::FormServices::Defaults();
  if (argc > 1) services.program_folder = argv[1];
  tavuno::TForm1 form1(std::move(services));
  tavuno::bench::ExitAfterFirstFrame(GTK_WIDGET(form1.Window()));
  form1.Show();
  gtk_main();
  return 0;
}
