#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/gui_helpers.h"
#include "tests/support/temp_dir.h"
#include "window/unit1.h"

namespace tavuno::testing {

// Draws that a test fixes in advance; each reseed is counted.
class FixedDraws : public RandomSource {
 public:
  explicit FixedDraws(std::vector<std::uint32_t> draws) : draws_(std::move(draws)) {}
  void Reseed() override { ++reseeds_; }
  std::uint32_t Draw(std::uint32_t n) override {
    std::uint32_t value = next_ < draws_.size() ? draws_[next_] : 0;
    ++next_;
    return value % n;
  }
  int reseeds() const { return reseeds_; }

 private:
  std::vector<std::uint32_t> draws_;
  std::size_t next_ = 0;
  int reseeds_ = 0;
};

// A fresh window for every test, with a program folder of its own that is
// also the current directory, as when the program starts from its folder.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(program_dir_.path() / "ruvocode");
    cwd_ = std::make_unique<ScopedCurrentDir>(program_dir_.path());
  }
  void TearDown() override {
    form_.reset();
    PumpEvents();
    cwd_.reset();
  }

  void AddExercise(const std::string& name, const std::string& text) {
    WriteFile(program_dir_ / ("ruvocode/" + name), text);
  }

  // Opens the window; the list is read now, as at start-up.
  TForm1& OpenWindow(std::unique_ptr<RandomSource> random = nullptr) {
    FormServices services = FormServices::Defaults();
    services.program_folder = program_dir_.path().string() + "/";
    if (random) services.random = std::move(random);
    services.fetch.time_limit = std::chrono::seconds(20);
    // The test program is not Tavuno: the record goes in through the real one.
    services.hand_in_program = TAVUNO_BINARY_DIR "/tavuno";
    AdjustServices(services);
    form_ = std::make_unique<TForm1>(std::move(services));
    // A box that a test did not expect is recorded and closed with Cancel.
    form_->Boxes().AnswerUnscriptedWith(ModalResult::mrCancel);
    form_->Show();
    PumpEvents(std::chrono::milliseconds(150));
    return *form_;
  }
  // A click on the list's item `name`, as the pupil loads an exercise.
  void Load(const std::string& name) {
    const auto& items = form().lst1->Items();
    form().lst1->SelectAndShow(
        static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin()));
    form().lst1Click();
    PumpEvents();
  }
  // What a fixture of its own puts in besides: a record folder, a class.
  virtual void AdjustServices(FormServices&) {}
  TForm1& form() { return *form_; }
  std::string ShownTexts() const {
    std::string texts;
    for (const auto& box : form_->Boxes().Shown()) texts += box.text + "|";
    return texts;
  }

  TempDir program_dir_;
  std::unique_ptr<ScopedCurrentDir> cwd_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace tavuno::testing
