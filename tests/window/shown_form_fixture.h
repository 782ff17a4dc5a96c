#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "tests/support/gui_helpers.h"
#include "window/unit1.h"

namespace tavuno::testing {

// The window as it starts, shown, with no exercises of the test's own.
class ShownFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm1>();
    form_->Show();
    PumpEvents(std::chrono::milliseconds(150));
  }
  void TearDown() override {
    form_.reset();
    PumpEvents();
  }
  TForm1& form() { return *form_; }

  std::unique_ptr<TForm1> form_;
};

}  // namespace tavuno::testing
