// The main of every GUI test program: GTK with its accessibility layer, then
// the tests, all on this one thread as in the program.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("GTK_MODULES", "gail", 1);
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
