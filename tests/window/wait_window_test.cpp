// The window while it waits for the AI request or the Python editor: it
// keeps drawing, takes no clicks or keys, and Escape or closing it end the
// wait as the pupil expects.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "base/callback_guard.h"
#include "base/line_breaks.h"
#include "tests/ai/fake_chat_service.h"
#include "tests/support/main_loop_steps.h"
#include "tests/window/ai_window_fixture.h"

namespace tavuno {
namespace {

using testing::ChatServiceMode;
using testing::FakeChatService;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::Xdotool;

using Steps = testing::MainLoopSteps;

class WaitWindowTest : public testing::AiWindowFixture {
 protected:
  void SetUp() override {
    AiWindowFixture::SetUp();
    // The caret must not blink between two screenshots.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
  }

  // Clicks the middle of a control with the real pointer.
  void ClickOn(const TControl& control) {
    gint left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(form().Window())), &left, &top);
    const Bounds& bounds = control.BoundsRect();
    Xdotool("mousemove --sync " + std::to_string(left + bounds.left + bounds.width / 2) + " " +
            std::to_string(top + bounds.top + bounds.height / 2) + " click 1");
  }

  // A grab of the window's area as it is on the screen now, but for the
  // status line, which counts the wait's seconds by itself.
  std::string Grab(const std::string& name) {
    gdk_display_flush(gdk_display_get_default());
    const std::string png = dir_ / (name + ".png");
    const Bounds& status = form().Label6->BoundsRect();
    const std::string command =
        "import -window " + testing::XWindowId(GTK_WIDGET(form().Window())) + " '" + png +
        "' 2>/dev/null && mogrify -fill black -draw 'rectangle " + std::to_string(status.left) +
        "," + std::to_string(status.top) + " " + std::to_string(status.left + status.width) + "," +
        std::to_string(status.top + status.height) + "' '" + png + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return png;
  }

  // How many pixels two grabs differ in.
  static long DifferingPixels(const std::string& a, const std::string& b) {
    const std::string command = "compare -metric AE '" + a + "' '" + b + "' null: 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char chunk[128];
      while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
      ::pclose(pipe);
    }
    return output.empty() ? -1 : std::atol(output.c_str());
  }

  // Whether the busy cursor covers the window.
  bool ShowsBusyCursor() {
    GList* children = gdk_window_get_children(gtk_widget_get_window(GTK_WIDGET(form().Window())));
    bool busy = false;
    for (GList* child = children; child; child = child->next) {
      GdkCursor* cursor = gdk_window_get_cursor(static_cast<GdkWindow*>(child->data));
      busy = busy || (cursor && gdk_cursor_get_cursor_type(cursor) == GDK_WATCH);
    }
    g_list_free(children);
    return busy;
  }

  testing::TempDir dir_;
};

// Whether any process still runs whose command line holds `text`.
bool AnyProcessWith(const std::string& text) {
  const CommandResult found = RunProgram({"pgrep", "-f", text});
  for (const std::string& pid : SplitFileText(found.output)) {
    if (testing::ProcessRuns(std::stoi(pid))) return true;
  }
  return false;
}

TEST_F(WaitWindowTest, DuringASilentRequestTheWindowRepaintsIgnoresInputAndEscapeCancels) {
  FakeChatService service(ChatServiceMode::kSilent);
  UseService(service.endpoint_url());
  OpenWindow();
  testing::FocusWindow(form().Window());
  form().SynEdit1->SetText("first\n");
  form().SynEdit1->SetText("mine\n");
  form().edt1->SetText("猜数字");

  struct Seen {
    bool busy = false;
    bool script = false;
    bool curl = false;
    std::string caption;
    long repaint_difference = -1;
    bool save_enabled = false;
    std::string title;
  } seen;
  std::string before_cover;
  GtkWidget* cover = nullptr;
  Steps steps;
  steps.Then(800, [&] {
    seen.busy = form().Busy() && ShowsBusyCursor();
    seen.script = std::filesystem::exists(program_dir_ / "a.sh");
    seen.curl = AnyProcessWith(service.endpoint_url());
    seen.caption = form().Button9->Caption();
    before_cover = Grab("before");
    // Another window over most of ours, then gone again.
    cover = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(cover), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(cover), 1600, 1000);
    gtk_widget_show(cover);
  });
  steps.Then(300, [&] { gtk_widget_destroy(cover); });
  steps.Then(100, [&] { seen.repaint_difference = DifferingPixels(before_cover, Grab("after")); });
  steps.Then(50, [&] {
    // Clicks on a blank button and keys in the title box change nothing.
    ClickOn(*form().Button4);
    ClickOn(*form().edt1);
    Xdotool("type --delay 20 abc");
  });
  steps.Then(300, [&] {
    seen.save_enabled = form().Button1->Enabled();
    seen.title = form().edt1->Text();
    Xdotool("key Escape");
  });
  steps.Start();
  const auto start = std::chrono::steady_clock::now();
  form().Button9->Click();  // returns once Escape has cancelled the request
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));

  EXPECT_TRUE(seen.busy);
  EXPECT_TRUE(seen.script);
  EXPECT_TRUE(seen.curl);
  EXPECT_EQ(seen.caption, "请稍候...");
  EXPECT_GE(seen.repaint_difference, 0);
  EXPECT_LT(seen.repaint_difference, 50) << "the uncovered window was not drawn again";
  EXPECT_TRUE(seen.save_enabled);
  EXPECT_EQ(seen.title, "猜数字");
  // Cancelled: no box, the caption and the text are back, nothing is left.
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  EXPECT_EQ(form().Button9->Caption(), "AI云代码");
  EXPECT_EQ(form().SynEdit1->GetText(), "mine\n");
  form().SynEdit1->Undo();
  EXPECT_EQ(form().SynEdit1->GetText(), "first\n");
  EXPECT_FALSE(form().Busy());
  EXPECT_FALSE(ShowsBusyCursor());
  EXPECT_FALSE(std::filesystem::exists(program_dir_ / "a.sh"));
  EXPECT_FALSE(AnyProcessWith(service.endpoint_url()));
  EXPECT_EQ(form().edt1->Text(), "猜数字");
}

// Fill-in work, one digit typed, and AI code clicked before the pause after
// the digit ends: the checks that were waiting for the pause must not look
// at the empty editor while the request runs.
TEST_F(WaitWindowTest, AiCodeClickedInsideTheBlankChecksPauseWaitsCleanly) {
  FakeChatService service(ChatServiceMode::kSilent);
  UseService(service.endpoint_url());
  const std::string exercise = "x = 15\ny = 2\nprint(x + y)\n";
  AddExercise("成绩统计", exercise);
  // The digits 1 and 2 are drawn.
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{1, 2, 2, 2, 2}));
  testing::FocusWindow(form().Window());
  form().lst1->SelectAndShow(0);
  form().lst1Click();
  form().Button4Click();
  ASSERT_EQ(form().SynEdit1->GetText(), "x = □5\ny = □\nprint(x + y)\n");
  ASSERT_TRUE(form().SynEdit1->BlankCheckActive());
  form().SynEdit1->GrabFocus();
  testing::PumpEvents(std::chrono::milliseconds(200));
  ASSERT_EQ(Xdotool("key --delay 30 ctrl+Home Down End 7"), 0);
  testing::PumpEvents(std::chrono::milliseconds(100));
  const std::string typed = "x = □5\ny = □7\nprint(x + y)\n";
  ASSERT_EQ(form().SynEdit1->GetText(), typed);

  bool empty_while_waiting = false;
  std::size_t boxes_while_waiting = 0;
  Steps steps;
  // Well after the blank check's and the syntax check's pauses.
  steps.Then(1500, [&] {
    empty_while_waiting = form().SynEdit1->GetText().empty();
    boxes_while_waiting = form().Boxes().Shown().size();
    Xdotool("key Escape");
  });
  steps.Start();
  const auto start = std::chrono::steady_clock::now();
  form().Button9->Click();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

  EXPECT_TRUE(empty_while_waiting);
  EXPECT_EQ(boxes_while_waiting, 0u);
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  EXPECT_FALSE(AnyProcessWith(service.endpoint_url()));
  EXPECT_EQ(form().SynEdit1->GetText(), typed);
  // The checking goes on where it stood, and the pause runs out unharmed.
  EXPECT_TRUE(form().SynEdit1->BlankCheckActive());
  testing::PumpEvents(std::chrono::milliseconds(1000));
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  EXPECT_EQ(form().Caption(), "Tavuno — 已填对 0 / 2 行");
  // The digit, then the blank click, are undone as before the request.
  form().SynEdit1->Undo();
  EXPECT_EQ(form().SynEdit1->GetText(), "x = □5\ny = □\nprint(x + y)\n");
  form().SynEdit1->Undo();
  EXPECT_EQ(form().SynEdit1->GetText(), exercise);
  EXPECT_FALSE(form().SynEdit1->BlankCheckActive());
}

// A syntax error marked before the request is still marked once the text is
// back: the check whose pause ended meanwhile saw no text at all.
TEST_F(WaitWindowTest, ASyntaxErrorMarkOutlivesTheRequest) {
  FakeChatService service(ChatServiceMode::kSilent);
  UseService(service.endpoint_url());
  OpenWindow();
  testing::FocusWindow(form().Window());
  form().SynEdit1->SetText("x = 1\nif x\n    pass\n");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!form().SynEdit1->SyntaxErrorShown() && std::chrono::steady_clock::now() < until) {
    testing::PumpEvents(std::chrono::milliseconds(100));
  }
  if (!form().SynEdit1->SyntaxErrorShown()) GTEST_SKIP() << "no python3 to check with";
  // An edit that keeps the error starts the pause again, then the request.
  form().SynEdit1->PutLine(0, "x = 2");
  Steps steps;
  steps.Then(1500, [&] { Xdotool("key Escape"); });
  steps.Start();
  form().Button9->Click();
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  ASSERT_TRUE(form().SynEdit1->SyntaxErrorShown());
  EXPECT_EQ(form().SynEdit1->SyntaxErrorShown()->line, 1);
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(1), LineCheck::SyntaxError);
}

// An error in a main-loop callback while the request runs: one Chinese box,
// the request ended, the text back, never the box for a handler's error.
TEST_F(WaitWindowTest, AnErrorInACallbackDuringTheRequestEndsItWithOneChineseBox) {
  FakeChatService service(ChatServiceMode::kSilent);
  UseService(service.endpoint_url());
  OpenWindow();
  form().SynEdit1->SetText("mine\n");
  Steps steps;
  steps.Then(800, [&] {
    RunGuarded("a test timer", [] { throw std::runtime_error("broken on purpose"); });
  });
  steps.Start();
  const auto start = std::chrono::steady_clock::now();
  form().Button9->Click();  // without the cancel, waits out the fetch's limit
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ASSERT_EQ(form().Boxes().Shown().size(), 1u) << ShownTexts();
  const ShownBox& box = form().Boxes().Shown()[0];
  EXPECT_EQ(box.kind, BoxKind::UnexpectedError);
  EXPECT_EQ(box.text, "程序遇到了一个意外的错误，刚才的操作没有完成。\n\nbroken on purpose");
  EXPECT_EQ(form().SynEdit1->GetText(), "mine\n");
  EXPECT_EQ(form().Button9->Caption(), "AI云代码");
  EXPECT_FALSE(form().Busy());
  EXPECT_FALSE(AnyProcessWith(service.endpoint_url()));
}

// A wait begun while another runs must not take the first one's Escape.
TEST_F(WaitWindowTest, ASecondWaitDuringOneIsRefused) {
  OpenWindow();
  testing::FocusWindow(form().Window());
  bool outer_escape = false;
  bool inner_escape = false;
  {
    BusyScope outer(
        form(), [&] { outer_escape = true; }, nullptr);
#ifndef NDEBUG
    EXPECT_THROW(BusyScope(
                     form(), [&] { inner_escape = true; }, nullptr),
                 std::logic_error);
#else
    {
      BusyScope inner(
          form(), [&] { inner_escape = true; }, nullptr);
    }
#endif
    EXPECT_TRUE(form().Busy());
    Xdotool("key Escape");
    testing::PumpEvents(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(outer_escape);
  EXPECT_FALSE(inner_escape);
  EXPECT_FALSE(form().Busy());
}

// The window's close button during the request cancels it as Escape does,
// and then the window closes.
TEST_F(WaitWindowTest, ClosingTheWindowDuringTheRequestCancelsItAndCloses) {
  FakeChatService service(ChatServiceMode::kSilent);
  UseService(service.endpoint_url());
  OpenWindow();
  form().SynEdit1->SetText("mine\n");
  bool closed_while_busy = false;
  Steps steps;
  steps.Then(800, [&] {
    GdkEvent* close = gdk_event_new(GDK_DELETE);
    close->any.window =
        GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(form().Window()))));
    gtk_main_do_event(close);
    gdk_event_free(close);
    closed_while_busy = !gtk_widget_get_visible(GTK_WIDGET(form().Window()));
  });
  steps.Start();
  form().Button9->Click();
  EXPECT_FALSE(closed_while_busy) << "the window must outlive the handler that waits";
  EXPECT_EQ(form().SynEdit1->GetText(), "mine\n");
  testing::PumpEvents();
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(form().Window())));
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  EXPECT_FALSE(std::filesystem::exists(program_dir_ / "a.sh"));
  EXPECT_FALSE(AnyProcessWith(service.endpoint_url()));
}

// Closing the window while the Python editor is open ends the wait at once
// and leaves the editor, with the pupil's work, running.
TEST_F(WaitWindowTest, ClosingTheWindowDuringRunLeavesThePythonEditorRunning) {
  testing::TempDir bin;
  testing::WriteExecutable(bin / "idle",
                           "#!/bin/bash\necho $$ > '" + (bin / "pid") + "'\nexec sleep 30\n");
  ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  OpenWindow();
  Steps steps;
  steps.Then(800, [&] { form().RequestClose(); });
  steps.Start();
  const auto start = std::chrono::steady_clock::now();
  form().Button7->Click();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  testing::PumpEvents();
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(form().Window())));
  const int editor = std::atoi(ReadFile(bin / "pid").c_str());
  ASSERT_GT(editor, 0);
  EXPECT_TRUE(testing::ProcessRuns(editor));
  ::kill(editor, SIGKILL);
}

// While the Python editor is open the window draws but takes no input;
// Escape does not end that wait.
TEST_F(WaitWindowTest, WhileThePythonEditorIsOpenEscapeAndClicksDoNothing) {
  testing::TempDir bin;
  testing::WriteExecutable(bin / "idle", "#!/bin/bash\nsleep 2\n");
  ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>(20, 1)));
  testing::FocusWindow(form().Window());
  form().SynEdit1->SetText("x = 1\n");
  bool busy = false;
  Steps steps;
  steps.Then(500, [&] {
    busy = form().Busy() && ShowsBusyCursor();
    Xdotool("key Escape");
    ClickOn(*form().Button4);
  });
  steps.Start();
  const auto start = std::chrono::steady_clock::now();
  form().Button7->Click();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
  EXPECT_TRUE(busy);
  testing::PumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(form().SynEdit1->GetText(), "x = 1\n");
  EXPECT_TRUE(form().Button1->Enabled());
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
}

}  // namespace
}  // namespace tavuno
