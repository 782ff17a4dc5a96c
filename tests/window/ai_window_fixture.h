#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/window/window_fixture.h"

namespace tavuno::testing {

inline constexpr char kTestApiKey[] = "abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST";

// A window whose AI settings come from the environment: none until a test
// names a service, and no settings file unless a test writes one.
class AiWindowFixture : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    config_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", config_dir_.path().string());
  }
  void TearDown() override {
    // Newest first: a test that names a second service must leave the
    // variables as the first one found them.
    while (!settings_.empty()) settings_.pop_back();
    config_.reset();
    WindowFixture::TearDown();
  }
  void UseService(const std::string& url) {
    settings_.push_back(std::make_unique<ScopedEnv>("TAVUNO_AI_ENDPOINT_URL", url));
    settings_.push_back(std::make_unique<ScopedEnv>("TAVUNO_AI_API_KEY", kTestApiKey));
  }

  TempDir config_dir_;
  std::unique_ptr<ScopedEnv> config_;
  std::vector<std::unique_ptr<ScopedEnv>> settings_;
};

}  // namespace tavuno::testing
