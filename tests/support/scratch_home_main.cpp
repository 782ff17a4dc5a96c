// The main of a test program whose code may use the desktop's trash.
#include <gtest/gtest.h>

#include "tests/support/scratch_home.h"

int main(int argc, char** argv) {
  tavuno::testing::ScratchHome home;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
