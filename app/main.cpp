#include <gtk/gtk.h>

#include "app/unit1.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  tavuno::TForm1 form1;
  form1.Show();
  gtk_main();
  return 0;
}
