// The main of every GUI test program: GTK with its accessibility layer, then
// the tests, all on this one thread as in the program. Deleting and saving
// use the desktop's trash, so the home is a scratch one.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "tests/support/scratch_home.h"

int main(int argc, char** argv) {
  tavuno::testing::ScratchHome home;
  ::setenv("GTK_MODULES", "gail", 1);
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
