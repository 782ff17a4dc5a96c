#include <gtest/gtest.h>

#include <cstdlib>

#include "base/line_breaks.h"
#include "run/editor_launch.h"
#include "tests/window/window_fixture.h"

namespace tavuno {
namespace {

using testing::ReadFile;
using testing::WriteExecutable;

// Fake Python editors first on PATH: each records its name, its arguments,
// its working directory and the working file's bytes at its start.
class RunWindowTest : public testing::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    for (const std::string editor : {"idle", "thonny", "pyzo"}) {
      WriteExecutable(bin_ / editor,
                      "#!/bin/bash\n"
                      "{ echo \"" +
                          editor + " $*\"; pwd; } >> '" + (bin_ / "started") +
                          "'\n"
                          "cat \"$1\" >> '" +
                          (bin_ / "seen") +
                          "'\n"
                          "echo \"${TAVUNO_AI_API_KEY-no key}\" >> '" +
                          (bin_ / "key") + "'\n");
    }
    path_ = std::make_unique<testing::ScopedEnv>("PATH",
                                                 bin_.path().string() + ":" + std::getenv("PATH"));
  }
  void TearDown() override {
    path_.reset();
    WindowFixture::TearDown();
  }
  std::string Started() const { return ReadFile(bin_ / "started"); }
  std::string Seen() const { return ReadFile(bin_ / "seen"); }

  testing::TempDir bin_;
  std::unique_ptr<testing::ScopedEnv> path_;
};

// Run puts the reference copy back only while the editor holds work that
// started from it; a program typed from scratch, or after Save or Delete
// cleared the editor, runs as it stands and stays in the editor.
TEST_F(RunWindowTest, RunKeepsAProgramThatDidNotStartFromTheReference) {
  AddExercise("first", "print('first')\n");
  OpenWindow();
  form().SynEdit1->SetText("print('mine')\n");
  form().Button2->Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "print('mine')\n");
  EXPECT_EQ(Seen(), "print('mine')\n");
  EXPECT_EQ(Started(), "idle Tavuno.py\n" + program_dir_.path().string() + "\n");

  form().lst1->SelectAndShow(0);
  form().lst1Click();
  form().SynEdit1->SetText("print('changed')\n");
  form().Button2->Click();  // started from the exercise: its reference comes back
  EXPECT_EQ(form().SynEdit1->GetText(), "print('first')\n");

  form().edt1->SetText("first");
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  form().Button1Click();  // Save clears the editor
  form().SynEdit1->SetText("print('new')\n");
  form().Button2->Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "print('new')\n");

  form().lst1DblClick();  // the pupil's text becomes the reference
  form().SynEdit1->SetText("print('newer')\n");
  form().Button2->Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "print('new')\n");

  form().edt1->SetText("nothing");
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  form().Button3Click();  // Delete answered OK clears the editor too
  form().SynEdit1->SetText("print('after delete')\n");
  form().Button2->Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "print('after delete')\n");
  EXPECT_EQ(SplitFileText(Seen()).back(), "print('after delete')");
  EXPECT_TRUE(form().Boxes().Shown().size() == 2u) << ShownTexts();
}

TEST_F(RunWindowTest, RunAfterBlankingRunsTheUnblankedCode) {
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{7, 0, 0, 0, 0}));
  form().SynEdit1->SetText("x = 70\n");
  form().lst1DblClick();  // the reference copy
  form().Button4->Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "x = □□\n");
  EXPECT_FALSE(form().Button1->Enabled());
  form().ComboBox1->SetText("thonny");
  form().Button2->Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "x = 70\n");
  EXPECT_EQ(Seen(), "x = 70\n");
  EXPECT_EQ(Started().substr(0, Started().find('\n')), "thonny Tavuno.py");
}

TEST_F(RunWindowTest, DebugRunsTheTextAsItStands) {
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{7, 0, 0, 0, 0}));
  form().SynEdit1->SetText("x = 70\n");
  form().lst1DblClick();
  form().Button4->Click();
  form().ComboBox1->SetText("pyzo");
  form().Button7->Click();
  EXPECT_EQ(ReadFile(program_dir_ / "Tavuno.py"), "x = □□\n");
  EXPECT_EQ(form().SynEdit2->GetText(), "x = 70\n");
  EXPECT_EQ(Started().substr(0, Started().find('\n')), "pyzo Tavuno.py");
}

TEST_F(RunWindowTest, EditorChoiceIsExact) {
  OpenWindow();
  form().SynEdit1->Clear();
  for (const std::string choice : {"Idle", "idle ", "", "thonny", "idle"}) {
    form().ComboBox1->SetText(choice);
    form().Button7->Click();
  }
  EXPECT_EQ(ReadFile(program_dir_ / "Tavuno.py"), "");  // zero lines, empty file; never appended
  // Each start recorded two lines: the command, then the working directory.
  const std::vector<std::string> lines = SplitFileText(Started());
  std::vector<std::string> commands;
  for (std::size_t i = 0; i < lines.size(); i += 2) commands.push_back(lines[i]);
  EXPECT_EQ(commands,
            (std::vector<std::string>{"pyzo Tavuno.py", "pyzo Tavuno.py", "pyzo Tavuno.py",
                                      "thonny Tavuno.py", "idle Tavuno.py"}));
}

TEST_F(RunWindowTest, UnwritableWorkingFileShowsTheCreateErrorAndStartsNothing) {
  OpenWindow();
  std::filesystem::create_directory(program_dir_.path() / "Tavuno.py");
  form().SynEdit1->SetText("x = 70\n");
  form().lst1DblClick();
  form().SynEdit1->SetText("blanked □\n");
  form().Button2->OnClick();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].text,
            MessageBoxes::ErrorBoxText("Unable to create file \"Tavuno.py\""));
  EXPECT_EQ(form().SynEdit1->GetText(), "x = 70\n");  // Run had put the reference back
  EXPECT_EQ(Started(), "");
}

TEST_F(RunWindowTest, RunAndDebugKeepTheAiKeyFromThePupilsPrograms) {
  testing::ScopedEnv key("TAVUNO_AI_API_KEY", "sk-test-key");
  OpenWindow();
  form().Button2->Click();
  form().Button7->Click();
  EXPECT_EQ(ReadFile(bin_ / "key"), "no key\nno key\n");
  EXPECT_STREQ(std::getenv("TAVUNO_AI_API_KEY"), "sk-test-key");
}

// Without the chosen editor installed, bash ends with "command not found":
// the pupil is told which editor is missing, once per click. An editor that
// starts and fails is its own business.
TEST_F(RunWindowTest, MissingEditorIsToldOnceAndAFailingEditorIsNot) {
  testing::TempDir only_bash;
  std::filesystem::create_symlink(FindProgram("bash"), only_bash.path() / "bash");
  OpenWindow();
  {
    testing::ScopedEnv path("PATH", only_bash.path().string());
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"idle", "idle"}, {"thonny", "thonny"}, {"Pyzo", "pyzo"}};
    for (const auto& [choice, editor] : rows) {
      form().ComboBox1->SetText(choice);
      for (TButton* button : {form().Button7.get(), form().Button2.get()}) {
        form().Boxes().ForgetShown();
        button->Click();
        ASSERT_EQ(form().Boxes().Shown().size(), 1u) << choice << " " << button->Name();
        EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::PlainMessage);
        EXPECT_EQ(form().Boxes().Shown()[0].text, MissingEditorMessage(choice));
        EXPECT_NE(form().Boxes().Shown()[0].text.find(" " + editor + "，"), std::string::npos);
      }
    }
    EXPECT_EQ(ReadFile(program_dir_ / "Tavuno.py"), form().SynEdit1->GetText());
  }
  WriteExecutable(bin_ / "idle", "#!/bin/sh\nexit 1\n");
  form().ComboBox1->SetText("idle");
  form().Boxes().ForgetShown();
  form().Button7->Click();
  form().Button2->Click();
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
}

TEST_F(RunWindowTest, EveryBlankClickDisablesSave) {
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>(40, 3)));
  form().SynEdit1->Clear();
  for (TButton* blank : {form().Button4.get(), form().Button5.get(), form().Button6.get()}) {
    form().Button1->SetEnabled(true);
    blank->Click();
    EXPECT_FALSE(form().Button1->Enabled()) << blank->Name();
    EXPECT_EQ(form().SynEdit1->GetText(), "");
  }
}

TEST_F(RunWindowTest, KeywordBlanksUseTheDesignList) {
  // Draw 11 picks "nt", the twelfth entry of the keyword list.
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{11}));
  form().SynEdit1->SetText("print(int(x))  # 打印\n");
  form().Button6->Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "pri□□(i□□(x))  # 打印\n");
  EXPECT_EQ(form().SynEdit2->GetText(), "SynEdit1\n");
}

}  // namespace
}  // namespace tavuno
