// The pupil's record in the real window: what the pupil does is written
// down, handed in to the class folder after each check, and on a shared PC
// kept under the 学号 the pupil gives at the start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "classroom/hand_in.h"
#include "tests/ai/fake_chat_service.h"
#include "tests/support/main_loop_steps.h"
#include "tests/window/ai_window_fixture.h"
#include "tests/window/check_wait.h"
#include "window/design_texts.h"
#include "window/student_dialog.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;
using Steps = testing::MainLoopSteps;

// Drives the real window through loading, blanking, checks and AI answers, then reads the record
// back from its files and compares it as short lines of text. The fixture passes its record folder
// and class settings on in AdjustServices, so a test changes them before it calls OpenWindow.
// Writing the record may lag behind the clicks, which is why WaitForTheRecord stands between the
// last action and the first look at the local file. On a shared PC the opening itself waits on a
// dialog, and steps queued beforehand answer it from the main loop.
constexpr char kSum[] =
    "a = 2\n"
    "print('和', a + 5)\n";

// Absent fields are left out, but a count of 0 is present and shows: count 0 of total 1 gives
// "filled 0/1 [求和]", and a run that fails gives "check error NameError@2 [求和]".
std::string Described(const ProgressEvent& event) {
  std::string text = event.kind;
  if (!event.detail.empty()) text += " " + event.detail;
  if (event.count) text += " " + std::to_string(*event.count);
  if (event.total) text += "/" + std::to_string(*event.total);
  if (event.error_type) text += " " + *event.error_type;
  if (event.error_line) text += "@" + std::to_string(*event.error_line);
  return text + " [" + event.exercise + "]";
}

// Takes the path of a record file, not its contents, and keeps the order of ReadProgressEvents, so
// the tests compare order as well as content.
std::vector<std::string> Described(const std::string& record) {
  std::vector<std::string> lines;
  for (const ProgressEvent& event : ReadProgressEvents(record)) lines.push_back(Described(event));
  return lines;
}

// Searches depth first, starting with the widget itself, and gives nullptr when nothing matches.
// The result still belongs to its parent.
GtkWidget* FindNamed(GtkWidget* widget, const std::string& name) {
  if (gtk_widget_get_name(widget) == name) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  // Stops at the first find instead of returning, so that the list GTK allocated is freed either
  // way.
  for (GList* child = children; child && !found; child = child->next)
    found = FindNamed(GTK_WIDGET(child->data), name);
  g_list_free(children);
  return found;
}

// The shared PC's question, while it is open.
GtkWidget* StudentDialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  // Hidden windows are passed over, so a dialog that is closed but not yet destroyed counts as
  // gone.
  for (GList* window = windows; window && !found; window = window->next)
    if (gtk_widget_get_visible(GTK_WIDGET(window->data)) &&
        gtk_widget_get_name(GTK_WIDGET(window->data)) == std::string(kStudentDialogName))
      found = GTK_WIDGET(window->data);
  g_list_free(windows);
  return found;
}

class RecordWindowTest : public testing::AiWindowFixture {
 protected:
  void AdjustServices(FormServices& services) override {
    services.record_folder = record_folder_;
    services.account = "pupil1";
    services.class_config = class_config_;
  }
  void UseClass(bool shared_account) {
    fs::create_directories(class_dir_.path() / "progress");
    class_config_ = ClassConfig{class_dir_.path().string(), shared_account};
  }
  void LoadExercise(const std::string& name, const std::string& text) {
    AddExercise(name, text);
    form().RefreshExerciseList();
    form().lst1->SelectAndShow(0);
    form().lst1Click();
  }
  // As typing does: the mark goes and the character comes, where the mark was.
  void FillFirstBlank(const char* with) {
    GtkTextBuffer* buffer = form().SynEdit1->Buffer();
    const std::string text = form().SynEdit1->GetText();
    const glong at = g_utf8_pointer_to_offset(text.c_str(), text.c_str() + text.find(kBlankMark));
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<gint>(at));
    gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<gint>(at + 1));
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete(buffer, &start, &end);
    gtk_text_buffer_insert(buffer, &start, with, -1);
    gtk_text_buffer_end_user_action(buffer);
    testing::PumpEvents(1500ms);
  }
  void WaitForTheRecord() {
    ASSERT_NE(form().Recorder(), nullptr);
    ASSERT_TRUE(form().Recorder()->WaitUntilIdle(10s));
  }
  // The copy that closing left to be handed in without us, once it holds
  // `count` events (within a while).
  std::vector<std::string> DescribedOnceHandedIn(const std::string& name, std::size_t count) {
    const std::string path = HandedInPath(class_dir_.path(), name);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!(fs::exists(path) && ReadProgressEvents(path).size() >= count) &&
           std::chrono::steady_clock::now() < until)
      testing::PumpEvents(50ms);
    return fs::exists(path) ? Described(path) : std::vector<std::string>{};
  }
  std::string Record(const std::string& file = "progress.sqlite3") const {
    return record_folder_ + "/" + file;
  }
  static void Screenshot(const std::string& name) {
    if (const char* folder = std::getenv("TAVUNO_SCREENSHOTS"))
      testing::SaveScreenshot(std::string(folder) + "/" + name + ".png");
  }

  TempDir data_dir_;
  TempDir class_dir_;
  // Uses data_dir_, so it must stay declared below it. The folder is not created here, which lets
  // a test take its absence as proof that nothing was recorded.
  std::string record_folder_ = data_dir_ / "tavuno";
  std::optional<ClassConfig> class_config_;
};

TEST_F(RecordWindowTest, LoadingBlanksFillingAndChecksAreRecordedAndHandedIn) {
  UseClass(false);
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{2}));
  LoadExercise("求和", kSum);
  form().Button4->Click();
  const std::string blanked = form().SynEdit1->GetText();
  const int blanks = CountBlankMarks(blanked);
  ASSERT_GT(blanks, 0) << blanked;
  // Blanks left: the check runs nothing.
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  // The pupil types the digit into the blank: one change of the count.
  FillFirstBlank("2");
  ASSERT_EQ(form().SynEdit1->GetText(), kSum);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  std::string broken = kSum;
  broken.replace(broken.find("a + 5"), 5, "a + c");
  form().SynEdit1->SetText(broken);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  WaitForTheRecord();

  const std::vector<std::string> expected = {
      "loaded [求和]",
      "blanks digits " + std::to_string(blanks) + " [求和]",
      "filled 0/1 [求和]",
      "check not_run [求和]",
      "filled 1/1 [求和]",
      "check same [求和]",
      "check error NameError@2 [求和]",
  };
  EXPECT_EQ(Described(Record()), expected);
  // Each check was handed in; the last copy holds everything.
  EXPECT_EQ(Described(HandedInPath(class_dir_.path(), "pupil1")), expected);
  EXPECT_EQ(ReadPupilIdentity(Record()).account, "pupil1");
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
}

TEST_F(RecordWindowTest, AnAiAnswerIsRecordedUnderTheTitle) {
  testing::FakeChatService service(testing::ChatServiceMode::kAnswer,
                                   "```python\nprint(\"你好\")\n```\n");
  UseService(service.endpoint_url());
  OpenWindow();
  form().edt1->SetText("打招呼");
  form().Button9->Click();
  // Read right after the click, so the click must not return before the answer is in the editor.
  ASSERT_NE(form().SynEdit1->GetText().find("print(\"你好\")"), std::string::npos);
  WaitForTheRecord();
  EXPECT_EQ(Described(Record()), std::vector<std::string>{"ai_answer [打招呼]"});
  // Without a class folder nothing is handed in anywhere.
  EXPECT_TRUE(fs::is_empty(class_dir_.path()));
}

// A pass is the loaded exercise's, whatever the title box holds at the
// check: a search for another title earns that one nothing, and neither
// does a program of the pupil's own.
TEST_F(RecordWindowTest, ChecksAreRecordedUnderTheLoadedExerciseNotTheTitleBox) {
  OpenWindow();
  LoadExercise("求和", kSum);
  AddExercise("猜数字", "print(42)\n");
  form().RefreshExerciseList();
  form().edt1->SetText("猜数字");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  // Emptied by the pupil, the editor's next program is their own.
  testing::FocusWindow(form().Window());
  form().SynEdit1->GrabFocus();
  testing::PumpEvents(200ms);
  ASSERT_EQ(testing::Xdotool("key --delay 30 ctrl+a Delete"), 0);
  ASSERT_EQ(testing::Xdotool("type --delay 30 'print(42)'"), 0);
  testing::PumpEvents(200ms);
  ASSERT_EQ(form().SynEdit1->GetText(), "print(42)\n");
  form().edt1->SetText("猜数字");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  WaitForTheRecord();
  EXPECT_EQ(Described(Record()), (std::vector<std::string>{"loaded [求和]", "check same [求和]",
                                                           "check no_reference []"}));
}

TEST_F(RecordWindowTest, AnUnwritableRecordFolderDisturbsNobody) {
  // Below a file: no account, root included, can make the folder.
  testing::WriteFile(data_dir_ / "file", "");
  record_folder_ = data_dir_ / "file/tavuno";
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{5}));
  ::testing::internal::CaptureStderr();
  LoadExercise("求和", kSum);
  form().Button4->Click();
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  WaitForTheRecord();
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(complaints.find("tavuno: progress record not written"), std::string::npos);
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  // The window went on: the digits are blanked and the check said so.
  EXPECT_NE(form().SynEdit1->GetText(), kSum);
  EXPECT_NE(form().Label6->Caption(), "");
}

TEST_F(RecordWindowTest, ASharedPcAsksWhoIsThereAndBringsTheirEarlierRecordBack) {
  UseClass(true);
  // What the pupil did on another PC, or before this disk was restored.
  {
    ProgressStore other_pc(data_dir_ / "other-pc.sqlite3");
    other_pc.SetPupil({"room", "2026A17", "李华"});
    other_pc.Append({LoadedEvent("猜数字"), CheckEvent("猜数字", "different")});
    HandIn(other_pc, class_dir_.path(), "2026A17");
  }
  std::string hint_at_start, hint_when_wrong;
  bool ok_at_start = true, ok_when_wrong = true, ok_when_right = false;
  bool asked = false;
  Steps steps;
  steps.Then(500, [&] {
    GtkWidget* dialog = StudentDialog();
    ASSERT_NE(dialog, nullptr);
    asked = true;
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    hint_at_start = gtk_label_get_text(GTK_LABEL(FindNamed(dialog, kStudentIdHintName)));
    ok_at_start = gtk_widget_get_sensitive(ok);
    testing::FocusWindow(GTK_WINDOW(dialog));
    testing::Xdotool("type --delay 20 '2026-A17'");
  });
  steps.Then(300, [&] {
    GtkWidget* dialog = StudentDialog();
    ASSERT_NE(dialog, nullptr);
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    hint_when_wrong = gtk_label_get_text(GTK_LABEL(FindNamed(dialog, kStudentIdHintName)));
    ok_when_wrong = gtk_widget_get_sensitive(ok);
    Screenshot("student-dialog-wrong");
    // Enter does not take a 学号 that will not do.
    testing::Xdotool("key Return");
  });
  steps.Then(300, [&] {
    GtkWidget* dialog = StudentDialog();
    ASSERT_NE(dialog, nullptr);
    testing::Xdotool("key BackSpace BackSpace BackSpace BackSpace");
    testing::Xdotool("type --delay 20 'A17'");
    gtk_entry_set_text(GTK_ENTRY(FindNamed(dialog, kStudentNameEntryName)), " 李华 ");
  });
  steps.Then(300, [&] {
    GtkWidget* dialog = StudentDialog();
    ASSERT_NE(dialog, nullptr);
    ok_when_right = gtk_widget_get_sensitive(
        gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
    Screenshot("student-dialog");
    testing::Xdotool("key Return");
  });
  steps.Start();
  OpenWindow();
  EXPECT_TRUE(asked);
  EXPECT_EQ(hint_at_start, "请填写学号。");
  EXPECT_FALSE(ok_at_start);
  EXPECT_EQ(hint_when_wrong, "学号只能有数字和字母。");
  EXPECT_FALSE(ok_when_wrong);
  EXPECT_TRUE(ok_when_right);
  EXPECT_EQ(StudentDialog(), nullptr);

  LoadExercise("猜数字", "print('猜')\n");
  WaitForTheRecord();
  const std::string local = Record("progress-2026A17.sqlite3");
  EXPECT_EQ(
      Described(local),
      (std::vector<std::string>{"loaded [猜数字]", "check different [猜数字]", "loaded [猜数字]"}));
  const PupilIdentity pupil = ReadPupilIdentity(local);
  EXPECT_EQ(pupil.student_id, "2026A17");
  EXPECT_EQ(pupil.name, "李华");
  EXPECT_FALSE(fs::exists(Record()));

  // Closing hands the record in under the 学号.
  form_.reset();
  EXPECT_EQ(DescribedOnceHandedIn("2026A17", 3).size(), 3u);
}

// The class folder keeps refusing the record (its share is gone): the
// third check in a row that could not be handed in tells the pupil in the
// status line, and the fourth does not tell again.
TEST_F(RecordWindowTest, ThreeHandInsInARowThatFailAreToldInTheStatusLineOnce) {
  UseClass(false);
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{2}));
  fs::remove_all(class_dir_.path() / "progress");
  ::testing::internal::CaptureStderr();
  LoadExercise("求和", kSum);
  form().Button4->Click();
  for (int check = 1; check <= 4; ++check) {
    // Blanks left: the verdict comes at once, and so does the hand-in.
    form().Button10->Click();
    testing::WaitForTheCheck(form());
    const std::string verdict = form().Label6->Caption();
    WaitForTheRecord();
    testing::PumpEvents(100ms);
    if (check == 3) {
      EXPECT_EQ(form().Label6->Caption(), kHandInFailingSentence);
      Screenshot("hand-in-failing");
    } else {
      EXPECT_EQ(form().Label6->Caption(), verdict) << "after check " << check;
    }
  }
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(complaints.find("tavuno: progress not handed in: "), std::string::npos);
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
}

TEST_F(RecordWindowTest, CancelOnASharedPcLeavesRecordingOff) {
  UseClass(true);
  Steps steps;
  steps.Then(500, [&] {
    GtkWidget* dialog = StudentDialog();
    ASSERT_NE(dialog, nullptr);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  });
  steps.Start();
  OpenWindow();
  EXPECT_EQ(form().Recorder(), nullptr);
  LoadExercise("求和", kSum);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  form_.reset();
  EXPECT_FALSE(fs::exists(record_folder_));
  EXPECT_TRUE(fs::is_empty(class_dir_.path() / "progress"));
}

}  // namespace
}  // namespace tavuno
