// Save after blanks: off while blanked work is in the editor, back on once
// the pupil has emptied it for a program of their own; Ctrl+S as a click.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "tests/window/pupil_window_fixture.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

class NewProgramSaveTest : public testing::PupilWindowFixture {
 protected:
  void OpenWithBlanks() {
    AddExercise("sum", "x = 15\ny = 2\n");
    OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{1, 2, 2, 2, 2}));
    Load("sum");
    form().Button4Click();
    ASSERT_EQ(form().SynEdit1->GetText(), "x = □5\ny = □\n");
    ASSERT_FALSE(form().Button1->Enabled());
  }
  std::filesystem::path Exercise(const std::string& name) {
    return program_dir_.path() / "ruvocode" / name;
  }
};

TEST_F(NewProgramSaveTest, EmptiedBySelectAllAndDeleteTheNewProgramSavesWithCtrlS) {
  OpenWithBlanks();
  FocusEditor();
  // Off, Ctrl+S neither saves nor asks anything.
  Keys("ctrl+s");
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  Keys("ctrl+a Delete");
  EXPECT_EQ(form().SynEdit1->LineCount(), 0);
  EXPECT_TRUE(form().Button1->Enabled());
  // The checking of the blanks is over with them.
  EXPECT_FALSE(form().SynEdit1->BlankCheckActive());
  EXPECT_EQ(form().Caption(), "Tavuno");
  EXPECT_EQ(form().Label6->Caption(), "");

  Type("print(1)");
  form().edt1->SetText("mine");
  FocusEditor();
  Keys("ctrl+s");
  ASSERT_EQ(form().Boxes().Shown().size(), 1u) << ShownTexts();
  EXPECT_EQ(form().Boxes().Shown()[0].text, "新习题 mine 已录入习题库");
  EXPECT_EQ(testing::ReadFile(Exercise("mine")), "print(1)\n");
  EXPECT_EQ(testing::ReadFile(Exercise("sum")), "x = 15\ny = 2\n");
}

// Line by line counts the same; undoing the emptying brings the blanks back
// and Save goes off with them, redoing it on again.
TEST_F(NewProgramSaveTest, EmptiedLineByLineAndTakenBackByUndo) {
  OpenWithBlanks();
  FocusEditor();
  Keys("ctrl+End");
  Keys("BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  ASSERT_EQ(form().SynEdit1->GetText(), "x = □5\n");
  EXPECT_FALSE(form().Button1->Enabled());
  Keys("shift+Home Delete BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  ASSERT_EQ(form().SynEdit1->LineCount(), 0);
  EXPECT_TRUE(form().Button1->Enabled());

  Keys("ctrl+z");
  EXPECT_NE(form().SynEdit1->LineCount(), 0);
  EXPECT_FALSE(form().Button1->Enabled());
  Keys("ctrl+shift+z");
  EXPECT_EQ(form().SynEdit1->LineCount(), 0);
  EXPECT_TRUE(form().Button1->Enabled());
  // A program's own emptying is no new program: Save's click clears the
  // editor after saving, and Ctrl+S then does what a click does.
  form().edt1->SetText("mine");
  Type("pass");
  Keys("ctrl+s");
  EXPECT_EQ(testing::ReadFile(Exercise("mine")), "pass\n");
  EXPECT_EQ(form().SynEdit1->LineCount(), 0);
}

// The trash would keep the old exercise, but a child would not find it
// there: Save asks first, and No keeps the exercise and the new program.
TEST_F(NewProgramSaveTest, ANewProgramUnderAnExistingTitleAsksBeforeReplacingIt) {
  OpenWithBlanks();
  FocusEditor();
  Keys("ctrl+a Delete");
  Type("print(1)");
  form().edt1->SetText("sum");
  form().Boxes().ScriptAnswers({ModalResult::mrNo});
  form().Button1Click();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u) << ShownTexts();
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::WarningQuestion);
  EXPECT_TRUE(form().Boxes().Shown()[0].no_is_default);
  EXPECT_EQ(form().Boxes().Shown()[0].text, "已经有叫「sum」的练习了。要用现在的程序替换它吗？");
  EXPECT_EQ(testing::ReadFile(Exercise("sum")), "x = 15\ny = 2\n");
  EXPECT_EQ(form().SynEdit1->GetText(), "print(1)\n");
  EXPECT_EQ(form().edt1->Text(), "sum");

  form().Boxes().ForgetShown();
  form().Boxes().ScriptAnswers({ModalResult::mrOk, ModalResult::mrOk});
  form().Button1Click();
  EXPECT_EQ(testing::ReadFile(Exercise("sum")), "print(1)\n");
  EXPECT_EQ(form().Boxes().Shown().size(), 2u) << ShownTexts();

  // Save emptied the editor: what comes next is new again.
  Type("print(2)");
  form().edt1->SetText("sum");
  form().Boxes().ForgetShown();
  form().Boxes().ScriptAnswers({ModalResult::mrNo});
  form().Button1Click();
  EXPECT_EQ(ShownTexts(), "已经有叫「sum」的练习了。要用现在的程序替换它吗？|");
  EXPECT_EQ(testing::ReadFile(Exercise("sum")), "print(1)\n");

  // An exercise's own work saved back is the pupil editing it: no question.
  Load("sum");
  form().Boxes().ForgetShown();
  form().Button1Click();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u) << ShownTexts();
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::Information);
}

}  // namespace
}  // namespace tavuno
