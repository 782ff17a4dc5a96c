/*
 * Drives the exercise list and the buttons that save, delete and search, and checks the files,
 * both editors, the title box and the message boxes afterwards. A test first puts its exercises in
 * a scratch program folder, then opens the window, then queues answers for the boxes an action
 * will raise, and only then acts. Some actions are real pointer clicks or keys sent through the X
 * server, which need events pumped before their effect can be read; others call the form's
 * handlers directly. The list reads the program folder, while loading, saving and deleting work
 * below the current directory, and several tests set the two apart on purpose.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/errors.h"
#include "base/line_breaks.h"
#include "library/exercise_messages.h"
#include "tests/support/scratch_home.h"
#include "tests/support/trashless_dir.h"
#include "tests/window/window_fixture.h"

namespace tavuno {
namespace {

using testing::PumpEvents;
using testing::ReadFile;
using testing::WriteFile;

class LibraryWindowTest : public testing::WindowFixture {
 protected:
  // The texts differ in their line ends on purpose: two end in a line feed, one in CR LF, and
  // turtle1 has no final line end at all.
  void AddFourExercises() {
    AddExercise("画正方形", "import turtle\nfor i in range(4):\n    turtle.forward(100)\n");
    AddExercise("画五角星", "import turtle\n");
    AddExercise("猜数字", "print(42)\r\n");
    AddExercise("turtle1", "import turtle\nturtle.circle(50)");
  }
  // The list keeps the folder's own order, so tests look an index up instead of assuming it. A
  // name that is not listed gives the item count, one past the last valid index.
  int IndexOf(const std::string& name) {
    const auto& items = form().lst1->Items();
    return static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin());
  }
  // Puts the real pointer on item `index` and clicks it there.
  void ClickItemWithPointer(int index) {
    int x = 0;
    int y = 0;
    // A failed ASSERT here returns only from this helper, not from the test that called it, so the
    // test's later checks still run.
    ASSERT_TRUE(form().lst1->ItemScreenCenter(index, x, y));
    ASSERT_EQ(testing::Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                               " click 1"),
              0);
    // The click comes back as an X event, so the form's handler has not run until the loop has
    // been pumped.
    PumpEvents(std::chrono::milliseconds(200));
  }
};

TEST_F(LibraryWindowTest, ListsTheProgramFoldersExercisesWithTheirCount) {
  AddFourExercises();
  // With the pipe below, the folder holds six entries; only the four regular files may be listed
  // and counted.
  std::filesystem::create_directory(program_dir_.path() / "ruvocode/sub");
  // A click on a FIFO would wait for a writer for ever.
  ASSERT_EQ(::mkfifo((program_dir_.path() / "ruvocode/pipe").c_str(), 0600), 0);
  OpenWindow();
  EXPECT_EQ(form().lst1->Count(), 4);
  EXPECT_EQ(form().lbl1->Caption(), "4");
  EXPECT_EQ(form().lbl2->Caption(), "1");
  EXPECT_EQ(form().lst1->ItemIndex(), -1);
}

TEST_F(LibraryWindowTest, NoExerciseFolderGivesAnEmptyList) {
  std::filesystem::remove(program_dir_.path() / "ruvocode");
  OpenWindow();
  EXPECT_EQ(form().lst1->Count(), 0);
  EXPECT_EQ(form().lbl1->Caption(), "0");
  // Puts the session in its blanked state directly, as there is no code here to blank.
  form().Session().Blanked();
  form().lst1Click();  // a click that loads nothing leaves Save off
  EXPECT_FALSE(form().Button1->Enabled());
  EXPECT_EQ(form().lbl2->Caption(), "1");
}

TEST_F(LibraryWindowTest, PointerClickOnTheThirdItemLoadsItAndShowsItsPosition) {
  AddFourExercises();
  OpenWindow();
  // Which exercise is third depends on the folder's order, so its name is read from the list.
  const std::string third = form().lst1->Item(2);
  form().Button4->Click();  // blanking disables Save
  EXPECT_FALSE(form().Button1->Enabled());
  ClickItemWithPointer(2);
  EXPECT_EQ(form().lbl2->Caption(), "3");
  EXPECT_EQ(form().lst1->ItemIndex(), 2);
  EXPECT_EQ(form().edt1->Text(), third);
  const std::string file = ReadFile(program_dir_ / ("ruvocode/" + third));
  // The file's text goes through TextLines as well, so that both sides write their line ends
  // alike; a raw comparison would depend on which of the four files came third.
  TextLines expected;
  expected.SetText(file);
  EXPECT_EQ(form().SynEdit1->GetText(), expected.GetText());
  // A load fills the reference copy with the same text as the working copy.
  EXPECT_EQ(form().SynEdit2->GetText(), form().SynEdit1->GetText());
  EXPECT_TRUE(form().Button1->Enabled());
  EXPECT_TRUE(form().Boxes().Shown().empty());
}

TEST_F(LibraryWindowTest, PositionComesFromThePointerNotTheSelection) {
  AddFourExercises();
  OpenWindow();
  ClickItemWithPointer(1);
  EXPECT_EQ(form().lbl2->Caption(), "2");
  // The search moves the selection; a click handled with the pointer still on
  // the second item reports the second position but loads the selected one.
  form().lst1->SelectAndShow(3);
  // Called directly because a real click would first move the selection back under the pointer.
  // The pointer on index 1 gives position 2, while the title comes from index 3.
  form().lst1Click();
  EXPECT_EQ(form().lbl2->Caption(), "2");
  EXPECT_EQ(form().edt1->Text(), form().lst1->Item(3));
}

// The counter grows from its left edge to show the whole number.
TEST_F(LibraryWindowTest, ThePositionCounterIsAsWideAsItsNumber) {
  // The names run from 练习101 to 练习121, so the last item has index 20 and its position needs two
  // digits.
  for (int i = 1; i <= 21; ++i) AddExercise("练习" + std::to_string(100 + i), "print(1)\n");
  OpenWindow();
  // The item must be scrolled into view, and the scrolling carried out by the pump, before the
  // pointer can be aimed at it.
  form().lst1->SelectAndShow(20);
  PumpEvents();
  ClickItemWithPointer(20);
  ASSERT_EQ(form().lbl2->Caption(), "21");
  // Lets GTK lay the label out for its new caption; read too early, the allocation could still be
  // that of the old number.
  PumpEvents();
  int text_width = 0;
  pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(form().lbl2->Inner())), &text_width,
                              nullptr);
  const GtkAllocation shown = testing::GtkAllocationOf(form().lbl2->Outer());
  EXPECT_GT(text_width, 9);
  EXPECT_EQ(shown.x, 102);
  EXPECT_EQ(shown.width, text_width);
  EXPECT_EQ(shown.height, 24);
  std::filesystem::create_directories(TAVUNO_BINARY_DIR "/screenshots");
  testing::SaveScreenshot(TAVUNO_BINARY_DIR "/screenshots/position-21.png");
}

TEST_F(LibraryWindowTest, DoubleClickTakesTheWorkingCopyAsReference) {
  OpenWindow();
  form().SynEdit1->SetText("typed\n");
  // No item was clicked, so the double click only copies the editor's text into SynEdit2 and the
  // title box keeps its prompt.
  form().lst1DblClick();
  EXPECT_EQ(form().SynEdit2->GetText(), "typed\n");
  EXPECT_EQ(form().edt1->Text(), "请输入你要查找的题目内容");
}

TEST_F(LibraryWindowTest, SaveStoresTheWorkingCopyAndRebuildsTheList) {
  OpenWindow();
  form().edt1->SetText("新 题");
  form().SynEdit1->SetText("print(1)\nprint(2)");
  // Differs from the working copy, so the check on SynEdit2 below would notice if saving cleared
  // the reference or replaced it with the saved text.
  form().Session().ReferenceTaken({"reference"});
  // Queued before the click, because the box is raised and answered while Click runs.
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  form().Button1->Click();
  // The second line had no line end in the editor; the stored file gets one.
  EXPECT_EQ(ReadFile(program_dir_ / "ruvocode/新 题"), "print(1)\nprint(2)\n");
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::Information);
  EXPECT_EQ(form().Boxes().Shown()[0].title, "Information");
  EXPECT_EQ(form().Boxes().Shown()[0].text, "新习题 新 题 已录入习题库");
  EXPECT_EQ(form().edt1->Text(), "");
  EXPECT_EQ(form().SynEdit1->LineCount(), 0);
  EXPECT_EQ(form().SynEdit2->GetText(), "reference\n");
  EXPECT_EQ(form().lst1->Items(), std::vector<std::string>{"新 题"});
  EXPECT_EQ(form().lbl1->Caption(), "1");
  EXPECT_TRUE(form().Button1->Enabled());
}

TEST_F(LibraryWindowTest, ThePromptTextIsAnOrdinaryTitle) {
  OpenWindow();
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  // The title box is untouched since the window opened, so Save takes the prompt itself as the
  // file's name.
  form().Button1->Click();
  EXPECT_TRUE(std::filesystem::exists(program_dir_ / "ruvocode/请输入你要查找的题目内容"));
}

TEST_F(LibraryWindowTest, DeleteAskedNoKeepsTheFileButEmptiesTheTitle) {
  AddExercise("turtle1", "x\n");
  OpenWindow();
  // Selected beforehand so that the -1 at the end shows that refusing clears the selection, not
  // that there never was one.
  form().lst1->SelectAndShow(0);
  form().edt1->SetText("turtle1");
  form().SynEdit1->SetText("kept\n");
  form().Boxes().ScriptAnswers({ModalResult::mrNo});
  form().Button3->Click();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::WarningQuestion);
  EXPECT_EQ(form().Boxes().Shown()[0].title, "Warning");
  EXPECT_EQ(form().Boxes().Shown()[0].text, "是否删除 turtle1 这道习题");
  EXPECT_TRUE(std::filesystem::exists(program_dir_ / "ruvocode/turtle1"));
  EXPECT_EQ(form().SynEdit1->GetText(), "kept\n");
  EXPECT_EQ(form().edt1->Text(), "");
  EXPECT_EQ(form().lst1->ItemIndex(), -1);
}

TEST_F(LibraryWindowTest, DeleteAskedOkRemovesTheFileAndClearsTheEditor) {
  AddExercise("turtle1", "x\n");
  AddExercise("other", "y\n");
  OpenWindow();
  // Nothing is selected in the list: the title alone decides which file is deleted.
  form().edt1->SetText("turtle1");
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  form().Button3->Click();
  EXPECT_FALSE(std::filesystem::exists(program_dir_ / "ruvocode/turtle1"));
  // Deleting moves the file to the trash with its content whole.
  EXPECT_EQ(ReadFile(testing::TrashFiles() / "turtle1"), "x\n");
  EXPECT_EQ(form().SynEdit1->LineCount(), 0);
  EXPECT_EQ(form().lst1->Items(), std::vector<std::string>{"other"});
  EXPECT_EQ(form().lbl1->Caption(), "1");
  // A title without a file reports nothing and clears all the same.
  form().edt1->SetText("missing");
  form().SynEdit1->SetText("z\n");
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  form().Button3->Click();
  // The count runs on from the first deletion: one question each time, and no error box for the
  // missing file.
  EXPECT_EQ(form().Boxes().Shown().size(), 2u);
  EXPECT_EQ(form().SynEdit1->LineCount(), 0);
}

TEST_F(LibraryWindowTest, TitlesThatLeaveTheFolderTouchNothing) {
  AddExercise("keep", "k\n");
  // Stands where ../outside would lead from the exercise folder, so its unchanged text at the end
  // shows that neither Save nor Delete got there.
  WriteFile(program_dir_ / "outside", "outside\n");
  OpenWindow();
  for (const std::string title : {"", ".", "..", "../outside", "sub/x"}) {
    SCOPED_TRACE(title);
    form().Boxes().ForgetShown();
    form().edt1->SetText(title);
    form().SynEdit1->SetText("text\n");
    form().Button1->Click();
    form().Button3->Click();
    // One box comes from Save and one from Delete. A question about deleting, or an error from the
    // file system, would change the count or the kind checked below.
    ASSERT_EQ(form().Boxes().Shown().size(), 2u) << ShownTexts();  // no question, no error
    for (const auto& box : form().Boxes().Shown()) {
      EXPECT_EQ(box.kind, BoxKind::Information);
      EXPECT_NE(box.text.find("题目名"), std::string::npos);
    }
    EXPECT_EQ(form().edt1->Text(), title);
    EXPECT_EQ(form().SynEdit1->GetText(), "text\n");
  }
  EXPECT_EQ(ReadFile(program_dir_ / "outside"), "outside\n");
  EXPECT_EQ(form().lst1->Items(), std::vector<std::string>{"keep"});
}

TEST_F(LibraryWindowTest, LoadFailureShowsTheOpenErrorAndKeepsEverything) {
  AddExercise("猜数字", "print(1)\n");
  OpenWindow();
  // Another working directory: the list still shows the program folder's
  // exercises, but loading looks below the working directory.
  testing::TempDir elsewhere;
  // Declared after elsewhere and so destroyed before it; the other way round, the folder's object
  // would go while the change of directory was still in force.
  testing::ScopedCurrentDir cwd(elsewhere.path());
  form().SynEdit1->SetText("before\n");
  form().Session().ReferenceTaken({"reference"});
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  form().lst1->SelectAndShow(0);
  // Set just before the click, so that a Save button found enabled afterwards could only have been
  // switched on by the failed load.
  form().Session().Blanked();
  form().lst1->OnClick();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::Error);
  EXPECT_EQ(form().Boxes().Shown()[0].text,
            MessageBoxes::ErrorBoxText("Unable to open file \"" + elsewhere.path().string() +
                                       "/ruvocode/猜数字\""));
  EXPECT_EQ(form().SynEdit1->GetText(), "before\n");
  EXPECT_EQ(form().SynEdit2->GetText(), "reference\n");
  EXPECT_EQ(form().edt1->Text(), "请输入你要查找的题目内容");
  EXPECT_FALSE(form().Button1->Enabled());  // a failed load does not make Save safe
  EXPECT_EQ(form().lbl2->Caption(), "1");
}

// A file far larger than any program is not loaded: the message names its
// size and the editor, the title and the reference copy keep what they had.
TEST_F(LibraryWindowTest, OversizedExerciseIsNotLoaded) {
  AddExercise("大文件", "");
  // Resizing makes a file of 8388609 bytes, one over 8 MiB, without building such a string; the
  // message rounds that to 8.0 MB.
  std::filesystem::resize_file(program_dir_.path() / "ruvocode/大文件", 8 * 1024 * 1024 + 1);
  AddExercise("小", "print(1)\n");
  OpenWindow();
  form().edt1->SetText("title");
  form().SynEdit1->SetText("mine\n");
  form().Session().ReferenceTaken({"reference"});
  form().Session().Blanked();
  // The folder may give the two names in either order; with only indexes 0 and 1, the other item
  // is 1 - big.
  const int big = form().lst1->Item(0) == "大文件" ? 0 : 1;
  form().lst1->SelectAndShow(big);
  form().lst1->OnClick();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::Information);
  EXPECT_EQ(form().Boxes().Shown()[0].text, "这道习题的文件太大了（8.0 MB），没有装入。");
  EXPECT_EQ(form().SynEdit1->GetText(), "mine\n");
  EXPECT_EQ(form().SynEdit2->GetText(), "reference\n");
  EXPECT_EQ(form().edt1->Text(), "title");
  EXPECT_FALSE(form().Button1->Enabled());

  form().lst1->SelectAndShow(1 - big);
  form().lst1->OnClick();
  // Still the one box from the large file: the load that follows a refused one works and reports
  // nothing.
  EXPECT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().SynEdit1->GetText(), "print(1)\n");
  EXPECT_EQ(form().edt1->Text(), "小");
}

// Blanked code never reaches an exercise file: a click on the list that
// loads nothing, on the empty part of the list or on an item whose file is
// gone, leaves Save off.
TEST_F(LibraryWindowTest, AClickThatLoadsNothingLeavesSaveOff) {
  AddExercise("a", "x = 70\n");
  AddExercise("b", "y = 1\n");
  // The draws are fixed so that the random choice behind Button4 comes out the same in each run
  // and turns x = 70 into x = □□.
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{7, 0, 0, 0, 0}));
  const int a = form().lst1->Item(0) == "a" ? 0 : 1;
  ClickItemWithPointer(a);
  ASSERT_EQ(form().edt1->Text(), "a");
  form().Button4->Click();
  ASSERT_EQ(form().SynEdit1->GetText(), "x = □□\n");

  // Typing in the title box clears the selection; then a click below the
  // items selects nothing.
  form().edt1->SetText("zz");
  // Runs the search for zz, which is in neither name, and so leaves no item selected.
  form().edt1KeyPress();
  ASSERT_EQ(form().lst1->ItemIndex(), -1);
  form().lst1->OnClick();
  EXPECT_FALSE(form().Button1->Enabled());

  // An item whose file was removed meanwhile shows the open error.
  std::filesystem::remove(program_dir_.path() / "ruvocode/b");
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  ClickItemWithPointer(1 - a);
  EXPECT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_FALSE(form().Button1->Enabled());
  // Switched off, a real click on Save writes nothing.
  gint left = 0, top = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(form().Window())), &left, &top);
  // A real pointer click goes through GTK's own handling of a disabled button, which calling
  // OnClick would bypass. The point is counted from the window's origin: an origin of 100, 50
  // gives 100 + 1135 = 1235 and 50 + 194 = 244.
  testing::Xdotool("mousemove --sync " + std::to_string(left + 1088 + 47) + " " +
                   std::to_string(top + 175 + 19) + " click 1");
  PumpEvents(std::chrono::milliseconds(200));
  // The one box is the open error from before; a save would have added another.
  EXPECT_EQ(form().Boxes().Shown().size(), 1u) << ShownTexts();
  EXPECT_EQ(ReadFile(program_dir_ / "ruvocode/a"), "x = 70\n");
  EXPECT_FALSE(std::filesystem::exists(program_dir_.path() / "ruvocode/zz"));

  ClickItemWithPointer(a);  // a real load makes Save safe again
  EXPECT_TRUE(form().Button1->Enabled());
}

TEST_F(LibraryWindowTest, SaveFailureShowsTheCreateErrorAndChangesNothing) {
  AddExercise("one", "1\n");
  OpenWindow();
  testing::TempDir elsewhere;  // no ruvocode folder here
  testing::ScopedCurrentDir cwd(elsewhere.path());
  form().edt1->SetText("新题");
  form().SynEdit1->SetText("print(1)\n");
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  form().Button1->OnClick();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  // A failed save names the path relative to the working directory, whereas a failed load names
  // the full path.
  EXPECT_EQ(form().Boxes().Shown()[0].text,
            MessageBoxes::ErrorBoxText("Unable to create file \"./ruvocode/新题\""));
  EXPECT_EQ(form().edt1->Text(), "新题");
  EXPECT_EQ(form().SynEdit1->GetText(), "print(1)\n");
  EXPECT_EQ(form().lbl1->Caption(), "1");
}

TEST_F(LibraryWindowTest, SavedInAnotherWorkingDirectoryIsNotListed) {
  OpenWindow();
  testing::TempDir elsewhere;
  std::filesystem::create_directory(elsewhere.path() / "ruvocode");
  testing::ScopedCurrentDir cwd(elsewhere.path());
  form().edt1->SetText("new");
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  form().Button1->Click();
  EXPECT_TRUE(std::filesystem::exists(elsewhere.path() / "ruvocode/new"));
  // Save wrote below the working directory, but the list is rebuilt from the program folder, which
  // is still empty.
  EXPECT_EQ(form().lst1->Count(), 0);
}

TEST_F(LibraryWindowTest, OddFilesListAndLoadWithoutHarm) {
  const std::string gb18030_name = "\xb2\xe2\xca\xd4";  // a file name that is not UTF-8
  AddExercise(gb18030_name, "# \xb4\xf2\xd3\xa1\nprint(1)\n");
  std::string binary;
  // 7 and 256 share no factor, so i * 7 % 256 runs through all 256 byte values, NUL, CR and LF
  // among them, and 4096 bytes hold each value 16 times.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i * 7 % 256);
  AddExercise("binary file", binary);
  // A single line of 655360 characters: long for the editor, yet well below the size that is
  // refused in OversizedExerciseIsNotLoaded.
  AddExercise("big", std::string(10 * 1024 * 1024 / 16, 'x') + "\n");
  OpenWindow();
  ASSERT_EQ(form().lst1->Count(), 3);
  for (const std::string& name : {gb18030_name, std::string("binary file"), std::string("big")}) {
    SCOPED_TRACE(name);
    form().lst1->SelectAndShow(IndexOf(name));
    form().lst1Click();
    PumpEvents();
    EXPECT_TRUE(form().Boxes().Shown().empty());
    EXPECT_EQ(form().edt1->Text(), name);
    // Saved again without edits, it comes back byte for byte, line ends aside.
    form().Boxes().ScriptAnswers({ModalResult::mrOk});
    // Read before the click, since saving overwrites this very file.
    const std::string before = ReadFile(program_dir_ / ("ruvocode/" + name));
    form().Button1->Click();
    EXPECT_EQ(ReadFile(program_dir_ / ("ruvocode/" + name)),
              TextLines(SplitFileText(before)).GetText());
    // Drops the box from this save, or the next round's check that loading shows no box would
    // fail.
    form().Boxes().ForgetShown();
  }
}

TEST_F(LibraryWindowTest, SearchSelectsTheFirstMatchOnly) {
  AddExercise("画正方形", "");
  AddExercise("画五角星", "");
  AddExercise("猜数字", "");
  AddExercise("turtle1", "");
  OpenWindow();
  form().SynEdit1->SetText("unchanged\n");
  // The folder gives its own order; the first of the two names with 画 in
  // that order is the one to find.
  const std::string expected_hua =
      IndexOf("画正方形") < IndexOf("画五角星") ? "画正方形" : "画五角星";
  // The cases show that the text may stand anywhere in a name, that upper and lower case differ,
  // that a text longer than the name does not match it, and that an empty box or the prompt
  // selects nothing.
  struct Case {
    std::string text;
    std::string selected;  // empty: nothing selected
  } const cases[] = {{"画", expected_hua},
                     {"五角", "画五角星"},
                     {"数字", "猜数字"},
                     {"猜数字游戏", ""},
                     {"Turtle", ""},
                     {"", ""},
                     {"请输入你要查找的题目内容", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts each case from a selected item, so that the cases expecting nothing prove that the
    // search clears an old selection.
    form().lst1->SelectAndShow(0);
    form().edt1->SetText(c.text);
    // Called directly, the handler finds the whole text already in the box; with real keys it runs
    // before the key's own character is in, as the next test shows.
    form().edt1KeyPress();
    const int selected = form().lst1->ItemIndex();
    EXPECT_EQ(selected < 0 ? std::string() : form().lst1->Item(selected), c.selected);
  }
  EXPECT_EQ(form().SynEdit1->GetText(), "unchanged\n");
  EXPECT_EQ(form().lbl2->Caption(), "1");
}

TEST_F(LibraryWindowTest, TypedKeysSearchForTheTextBeforeEachKey) {
  AddExercise("画正方形", "");
  AddExercise("turtle1", "");
  OpenWindow();
  form().edt1->SetText("");
  testing::FocusWindow(form().Window());
  form().edt1->GrabFocus();
  PumpEvents(std::chrono::milliseconds(100));
  // Each key searches for what was there before it: t searches for an empty text and finds
  // nothing, u searches for t and finds turtle1, and Return searches for tu and finds it again.
  testing::Xdotool("type --delay 30 t");
  PumpEvents(std::chrono::milliseconds(150));
  EXPECT_EQ(form().edt1->Text(), "t");
  EXPECT_EQ(form().lst1->ItemIndex(), -1) << "the search ran before the t arrived";
  testing::Xdotool("type --delay 30 u");
  PumpEvents(std::chrono::milliseconds(150));
  EXPECT_EQ(form().edt1->Text(), "tu");
  ASSERT_GE(form().lst1->ItemIndex(), 0);
  EXPECT_EQ(form().lst1->Item(form().lst1->ItemIndex()), "turtle1");
  testing::Xdotool("key Return");
  PumpEvents(std::chrono::milliseconds(150));
  ASSERT_GE(form().lst1->ItemIndex(), 0);
  EXPECT_EQ(form().lst1->Item(form().lst1->ItemIndex()), "turtle1");
}

// The home trash made unusable the way that stops root too: a file stands
// where its folder should be.
class BrokenTrashWindowTest : public LibraryWindowTest {
 protected:
  // The old folder has to go first, as a file cannot be written where a folder stands.
  void SetUp() override {
    LibraryWindowTest::SetUp();
    std::filesystem::remove_all(testing::TrashFolder());
    WriteFile(testing::TrashFolder(), "not a folder");
  }
  // Takes the file away again, so that no later test in this program finds it where the trash
  // folder belongs.
  void TearDown() override {
    std::filesystem::remove(testing::TrashFolder());
    LibraryWindowTest::TearDown();
  }
  // The boxes shown, the question about losing the file marked with a "!".
  std::vector<std::string> ShownKinds() const {
    std::vector<std::string> kinds;
    for (const auto& box : form_->Boxes().Shown()) {
      if (IsLossQuestion(box)) {
        kinds.push_back("!");
      } else {
        // Other boxes keep their full text, so a failed comparison shows which unexpected box came
        // up.
        kinds.push_back(box.kind == BoxKind::Information ? "info" : box.text);
      }
    }
    return kinds;
  }
  // Besides the fixed wording, No must be the default button and the reason between the brackets
  // must name the trash folder's path.
  static bool IsLossQuestion(const ShownBox& box) {
    return box.kind == BoxKind::WarningQuestion && box.no_is_default &&
           box.text.starts_with("无法放进回收站（") &&
           box.text.ends_with("）。要永久删除这道习题吗？") &&
           box.text.find(testing::TrashFolder().string()) != std::string::npos;
  }
};

TEST_F(BrokenTrashWindowTest, DeleteAsksBeforeRemovingForGood) {
  struct Case {
    ModalResult answer;
    bool removed;
  };
  for (const Case row : {Case{ModalResult::mrNo, false}, Case{ModalResult::mrCancel, false},
                         Case{ModalResult::mrOk, true}}) {
    SCOPED_TRACE(static_cast<int>(row.answer));
    // Each round writes the exercise anew and opens a fresh window, so a round does not depend on
    // whether the one before removed the file.
    AddExercise("turtle1", "x\n");
    OpenWindow();
    form().edt1->SetText("turtle1");
    form().SynEdit1->SetText("kept\n");
    // The first answer agrees to the deletion and the second goes to the question about losing the
    // file, where Cancel has to count as a refusal just like No.
    form().Boxes().ScriptAnswers({ModalResult::mrOk, row.answer});
    form().Button3->Click();
    EXPECT_EQ(ShownKinds(), (std::vector<std::string>{"是否删除 turtle1 这道习题", "!"}));
    EXPECT_EQ(std::filesystem::exists(program_dir_ / "ruvocode/turtle1"), !row.removed);
    EXPECT_EQ(form().SynEdit1->GetText(), row.removed ? "" : "kept\n");
    EXPECT_EQ(form().lbl1->Caption(), row.removed ? "0" : "1");
  }
}

TEST_F(BrokenTrashWindowTest, SaveOverAChangedExerciseAsksAboutTheOldVersion) {
  for (const bool agreed : {false, true}) {
    SCOPED_TRACE(agreed);
    AddExercise("猜数字", "old\n");
    OpenWindow();
    form().edt1->SetText("猜数字");
    form().SynEdit1->SetText("new\n");
    // A refusal ends the save after one box, so the second answer is used only in the agreed
    // round, for the message that the exercise was stored.
    form().Boxes().ScriptAnswers(
        {agreed ? ModalResult::mrOk : ModalResult::mrNo, ModalResult::mrOk});
    form().Button1->Click();
    if (agreed) {
      EXPECT_EQ(ShownKinds(), (std::vector<std::string>{"!", "info"}));
      EXPECT_EQ(ReadFile(program_dir_ / "ruvocode/猜数字"), "new\n");
      EXPECT_EQ(form().SynEdit1->LineCount(), 0);
    } else {
      // Nothing is lost: the old version stays and the pupil's text with its title.
      EXPECT_EQ(ShownKinds(), std::vector<std::string>{"!"});
      EXPECT_EQ(ReadFile(program_dir_ / "ruvocode/猜数字"), "old\n");
      EXPECT_EQ(form().SynEdit1->GetText(), "new\n");
      EXPECT_EQ(form().edt1->Text(), "猜数字");
    }
    EXPECT_EQ(form().lst1->Items(), std::vector<std::string>{"猜数字"});
  }
  // A new exercise, or the same text again, loses nothing and asks nothing.
  for (const std::string title : {"新题", "猜数字"}) {
    form().Boxes().ForgetShown();
    form().edt1->SetText(title);
    // The agreed round left 猜数字 holding this same text, while 新题 has no file yet, so neither save
    // replaces anything different.
    form().SynEdit1->SetText("new\n");
    form().Boxes().ScriptAnswers({ModalResult::mrOk});
    form().Button1->Click();
    EXPECT_EQ(ShownKinds(), std::vector<std::string>{"info"}) << title;
  }
}

// On a drive without a trash the question stays the same until the drive
// does, so once the pupil has agreed for a folder it is not asked again in
// this run; a new start asks again.
TEST_F(LibraryWindowTest, ADriveWithoutATrashIsAskedAboutOncePerStart) {
  testing::TrashlessDir drive;
  if (drive.path().empty()) GTEST_SKIP() << "no tmpfs at /dev/shm";
  std::filesystem::create_directory(drive.path() / "ruvocode");
  for (const char* name : {"a", "b", "c", "d"}) {
    WriteFile((drive.path() / "ruvocode" / name).string(), "old\n");
  }
  // Deleting and saving work below the working directory, so from here on they act on the drive
  // and not on the program folder.
  testing::ScopedCurrentDir cwd(drive.path());
  const std::string question = "无法放进回收站（这个磁盘上没有回收站）。要永久删除这道习题吗？";
  // Returns the texts of the boxes that this one deletion showed, in order. The caller passes one
  // answer for each box it expects.
  const auto delete_exercise = [&](const std::string& title, std::deque<ModalResult> answers) {
    form().Boxes().ForgetShown();
    form().edt1->SetText(title);
    form().Boxes().ScriptAnswers(std::move(answers));
    form().Button3->Click();
    std::vector<std::string> texts;
    for (const auto& box : form().Boxes().Shown()) texts.push_back(box.text);
    return texts;
  };
  OpenWindow();
  const std::string asked_a = "是否删除 a 这道习题";
  // The first round refuses and the file stays; the second has to ask again and is agreed to; the
  // deletion of b then gets by with one answer, as the question about the loss no longer comes.
  EXPECT_EQ(delete_exercise("a", {ModalResult::mrOk, ModalResult::mrNo}),
            (std::vector<std::string>{asked_a, question}));
  EXPECT_TRUE(std::filesystem::exists(drive.path() / "ruvocode/a")) << "No is not remembered";
  EXPECT_EQ(delete_exercise("a", {ModalResult::mrOk, ModalResult::mrOk}),
            (std::vector<std::string>{asked_a, question}));
  EXPECT_EQ(delete_exercise("b", {ModalResult::mrOk}),
            std::vector<std::string>{"是否删除 b 这道习题"});
  form().Boxes().ForgetShown();
  form().edt1->SetText("c");
  form().SynEdit1->SetText("new\n");
  // Delete emptied the editor, so this is a new program in c's place.
  form().Boxes().ScriptAnswers({ModalResult::mrOk, ModalResult::mrOk});
  form().Button1->Click();
  EXPECT_EQ(form().Boxes().Shown().size(), 2u) << ShownTexts();
  EXPECT_EQ(ReadFile((drive.path() / "ruvocode/c").string()), "new\n");
  EXPECT_FALSE(std::filesystem::exists(drive.path() / "ruvocode/a"));
  EXPECT_FALSE(std::filesystem::exists(drive.path() / "ruvocode/b"));

  // A second window stands for a new start of the program: the earlier agreement is gone and d
  // raises both questions again.
  OpenWindow();
  EXPECT_EQ(delete_exercise("d", {ModalResult::mrOk, ModalResult::mrNo}),
            (std::vector<std::string>{"是否删除 d 这道习题", question}));
  EXPECT_TRUE(std::filesystem::exists(drive.path() / "ruvocode/d"));
}

// Shown for real, the question is answered No by Enter: losing an exercise
// takes a deliberate click on OK.
TEST_F(LibraryWindowTest, RealLossQuestionAnswersNoToEnter) {
  OpenWindow();
  // A separate object without scripted answers, so that the dialog really opens on the screen.
  MessageBoxes boxes("Tavuno");
  boxes.SetParent(form().Window());
  // Set up before the question, because that call does not return until the dialog is answered;
  // its loop runs this timer meanwhile. Returning FALSE makes the timer fire only once.
  g_timeout_add(
      400,
      [](gpointer) -> gboolean {
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
          auto* window = static_cast<GtkWindow*>(item->data);
          // The list of top-level windows also holds the program's main window, which must not
          // receive the key.
          if (GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window))) {
            testing::FocusWindow(window);
            testing::SaveScreenshot(TAVUNO_BINARY_DIR "/loss_question.png");
            testing::Xdotool("key Return");
          }
        }
        // Frees the list only; the windows in it belong to GTK.
        g_list_free(windows);
        return FALSE;
      },
      nullptr);
  // Enter activates the default button, so mrNo here shows that No is the default; with OK as the
  // default the result would be mrOk.
  EXPECT_EQ(boxes.AskWarningDefaultNo(PermanentRemovalQuestion("这个磁盘上没有回收站")),
            ModalResult::mrNo);
}

}  // namespace
}  // namespace tavuno
