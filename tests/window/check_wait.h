#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "window/unit1.h"

namespace tavuno::testing {

// A click on 检查 returns at once and the check goes on from the main
// loop; this turns the loop, as the pupil's desktop would, until it has
// shown its result or was cancelled.
inline void WaitForTheCheck(TForm1& form, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Blocking turns: the check's own sources (its children, its timers)
  // wake the loop.
  while (form.Checking() && std::chrono::steady_clock::now() < deadline) {
    gdk_display_flush(gdk_display_get_default());
    gtk_main_iteration_do(TRUE);
  }
  EXPECT_FALSE(form.Checking()) << "the check did not end";
}

}  // namespace tavuno::testing
