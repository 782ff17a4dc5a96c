// The check in the real window: the button and F5 run the pupil's program
// beside the reference in sandboxes while the window goes on drawing, and
// the result window shows what they did.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/main_loop_steps.h"
#include "tests/window/check_wait.h"
#include "tests/window/window_fixture.h"

namespace tavuno {
namespace {

using testing::Xdotool;

using Steps = testing::MainLoopSteps;

constexpr char kSum[] =
    "# 测试输入: 3, 4\n"
    "# 测试输入: 10, 20\n"
    "a = int(input('a='))\n"
    "b = int(input('b='))\n"
    "print('和', a + b)\n"
    "print('积', a * b)\n";

constexpr char kEndless[] = "while True:\n    pass\n";

class CheckWindowTest : public testing::WindowFixture {
 protected:
  // Loads the exercise from the list, as a click on it does: its code is
  // then the reference.
  void LoadExercise(const std::string& text) {
    AddExercise("exercise", text);
    OpenWindow();
    form().lst1->SelectAndShow(0);
    form().lst1Click();
    ASSERT_EQ(form().SynEdit1->GetText(), text);
  }
  CheckResultWindow& Results() {
    EXPECT_NE(form().CheckResults(), nullptr);
    return *form().CheckResults();
  }
  // Saves a picture of the screen when TAVUNO_SCREENSHOTS names a folder.
  static void Screenshot(const std::string& name) {
    if (const char* folder = std::getenv("TAVUNO_SCREENSHOTS"))
      testing::SaveScreenshot(std::string(folder) + "/" + name + ".png");
  }
  int CaretLine() {
    GtkTextBuffer* buffer = form().SynEdit1->Buffer();
    GtkTextIter caret;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    return gtk_text_iter_get_line(&caret);
  }
  // Whether a program this test process started still runs a moment after
  // a check has ended: a sandboxed program dies with its sandbox, a little
  // after it.
  static bool AnyChildRunning() {
    for (int i = 0; i < 60 && !RunningChildren().empty(); ++i)
      testing::PumpEvents(std::chrono::milliseconds(50));
    return !RunningChildren().empty();
  }
  // The command lines of the programs this test process started that still
  // run (a sandbox's outer process is our child; what runs inside dies with
  // it).
  static std::string RunningChildren() {
    const std::string ours = "PPid:\t" + std::to_string(getpid()) + "\n";
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string status = testing::ReadFile(entry.path() / "status");
      if (status.find(ours) != std::string::npos && status.find("State:\tZ") == std::string::npos)
        found += testing::ReadFile(entry.path() / "cmdline").substr(0, 80) + "|";
    }
    return found;
  }
  // The Xvfb processes this test process started, however deep (each runs
  // in a sandbox of its own).
  static std::set<int> XServers() {
    std::map<int, int> parents;
    std::set<int> servers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string status = testing::ReadFile(entry.path() / "status");
      const std::size_t ppid = status.find("PPid:\t");
      if (ppid == std::string::npos || status.find("State:\tZ") != std::string::npos) continue;
      const int pid = std::stoi(name);
      parents[pid] = std::stoi(status.substr(ppid + 6));
      if (status.starts_with("Name:\tXvfb\n")) servers.insert(pid);
    }
    std::set<int> ours;
    for (int server : servers) {
      for (int at = server; at > 1 && parents.count(at); at = parents[at]) {
        if (parents[at] == getpid()) {
          ours.insert(server);
          break;
        }
      }
    }
    return ours;
  }
};

TEST_F(CheckWindowTest, ButtonAndF5FindALoadedExerciseTheSame) {
  LoadExercise(kSum);
  EXPECT_EQ(form().Label6->Caption(), "");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_NE(form().CheckResults(), nullptr);
  EXPECT_EQ(Results().Headline(), "✔ 运行结果和参考程序一样！");
  EXPECT_EQ(form().Label6->Caption(), "✔ 运行结果和参考程序一样！");
  EXPECT_TRUE(Results().Visible());
  EXPECT_EQ(gtk_window_get_title(Results().Window()), std::string("检查结果"));
  EXPECT_EQ(gtk_window_get_transient_for(Results().Window()), form().Window());
  EXPECT_FALSE(gtk_window_get_modal(Results().Window()));
  EXPECT_FALSE(Results().ReferenceShown());
  EXPECT_NE(Results().PupilText().find("a=10\nb=20\n和 30\n积 200\n"), std::string::npos)
      << Results().PupilText();
  Screenshot("check-same");

  // Escape closes the result window; F5 in the main window checks again
  // and brings the same window back.
  testing::FocusWindow(Results().Window());
  Xdotool("key Escape");
  testing::PumpEvents(std::chrono::milliseconds(200));
  EXPECT_FALSE(Results().Visible());
  CheckResultWindow* first = form().CheckResults();
  testing::FocusWindow(form().Window());
  Xdotool("key F5");
  testing::PumpEvents(std::chrono::milliseconds(100));
  for (int i = 0; i < 100 && !Results().Visible(); ++i)
    testing::PumpEvents(std::chrono::milliseconds(50));
  EXPECT_TRUE(Results().Visible());
  EXPECT_EQ(form().CheckResults(), first);
}

TEST_F(CheckWindowTest, AChangedDigitShowsBothColumnsWithTheFirstDifferentLine) {
  LoadExercise(kSum);
  std::string changed = kSum;
  changed.replace(changed.find("a * b"), 5, "a * 2");
  form().SynEdit1->SetText(changed);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "✘ 运行结果和参考程序不一样");
  EXPECT_EQ(Results().Detail(), "第 1 次运行，第 4 行不一样");
  EXPECT_TRUE(Results().ReferenceShown());
  // Each column: a heading line for the run, then its output, so the
  // fourth line of the first run is line 4 of the column.
  EXPECT_EQ(Results().MarkedPupilLine(), 4);
  EXPECT_EQ(Results().MarkedReferenceLine(), 4);
  EXPECT_NE(Results().PupilText().find("积 6\n"), std::string::npos);
  EXPECT_NE(Results().ReferenceText().find("积 12\n"), std::string::npos);
  EXPECT_EQ(form().Label6->Caption(), "✘ 运行结果和参考程序不一样");
  Screenshot("check-different");
}

TEST_F(CheckWindowTest, AnErrorNamesItsLineAndTheButtonPutsTheCaretThere) {
  LoadExercise(kSum);
  std::string broken = kSum;
  broken.replace(broken.find("a + b"), 5, "a + c");
  form().SynEdit1->SetText(broken);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "✘ 程序出错了");
  EXPECT_NE(Results().Detail().find("NameError: name 'c' is not defined"), std::string::npos)
      << Results().Detail();
  EXPECT_NE(Results().Detail().find("第 5 行"), std::string::npos);
  ASSERT_EQ(Results().GotoCaption(), "转到第 5 行");
  Screenshot("check-error");
  EXPECT_NE(CaretLine(), 4);
  Results().ClickGoto();
  EXPECT_EQ(CaretLine(), 4);
}

// Printing the right lines, then writing a clean report of its own on the
// harness's channel, must not hide the error that follows.
TEST_F(CheckWindowTest, AReportOfTheProgramsOwnFailsTheCheck) {
  LoadExercise(kSum);
  form().SynEdit1->SetText(std::string(kSum) +
                           "import os\nos.write(3, b'{\"answers_ran_out\": false}')\n"
                           "print(1 / 0)\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "✘ 程序出错了");
  EXPECT_EQ(Results().Detail(), "程序改写了检查用的报告，这次运行的结果不算数");
  EXPECT_EQ(Results().GotoCaption(), std::nullopt);
  Screenshot("check-forged-report");
}

TEST_F(CheckWindowTest, AnEndlessLoopIsStoppedWhileTheWindowKeepsDrawing) {
  LoadExercise("print('done')\n");
  form().SynEdit1->SetText(std::string(kEndless));
  int drawn = 0;
  const gulong handler = g_signal_connect_swapped(form().Label6->Inner(), "draw",
                                                  G_CALLBACK(+[](int* count) -> gboolean {
                                                    ++*count;
                                                    return FALSE;
                                                  }),
                                                  &drawn);
  bool busy = false;
  int drawn_before = 0;
  int drawn_after = 0;
  Steps steps;
  steps.Then(1000, [&] {
    busy = form().Busy();
    drawn_before = drawn;
    gtk_widget_queue_draw(GTK_WIDGET(form().Window()));
  });
  steps.Then(300, [&] { drawn_after = drawn; });
  steps.Start();
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  g_signal_handler_disconnect(form().Label6->Inner(), handler);
  EXPECT_TRUE(busy);
  EXPECT_GT(drawn_after, drawn_before) << "the window was not drawn during the check";
  EXPECT_EQ(Results().Headline(), "✘ 程序运行超过 5 秒还没有结束，已经停止。是不是写出了死循环？");
  EXPECT_FALSE(form().Busy());
}

// The handler starts the check and returns; the window stays busy until the
// check's end, which shows the result.
TEST_F(CheckWindowTest, TheClickReturnsAtOnceAndTheCheckEndsTheBusyState) {
  LoadExercise(kSum);
  const auto start = std::chrono::steady_clock::now();
  form().Button10->Click();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_TRUE(form().Checking());
  EXPECT_TRUE(form().Busy());
  EXPECT_EQ(form().CheckResults(), nullptr);
  testing::WaitForTheCheck(form());
  EXPECT_FALSE(form().Busy());
  ASSERT_NE(form().CheckResults(), nullptr);
  EXPECT_EQ(Results().Headline(), "✔ 运行结果和参考程序一样！");
}

TEST_F(CheckWindowTest, EscapeCancelsACheckAndChangesNothing) {
  LoadExercise("print('done')\n");
  form().SynEdit1->SetText(std::string(kEndless));
  testing::FocusWindow(form().Window());
  bool running = false;
  Steps steps;
  steps.Then(1000, [&] {
    running = !RunningChildren().empty();
    // A second F5 during the check is dropped.
    Xdotool("key F5");
  });
  steps.Then(200, [&] { Xdotool("key Escape"); });
  steps.Start();
  const auto start = std::chrono::steady_clock::now();
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_TRUE(running);
  EXPECT_EQ(form().CheckResults(), nullptr);
  EXPECT_EQ(form().Label6->Caption(), "");
  EXPECT_EQ(form().SynEdit1->GetText(), kEndless);
  EXPECT_FALSE(form().Busy());
  EXPECT_FALSE(AnyChildRunning()) << RunningChildren();
  EXPECT_EQ(form().CheckResults(), nullptr) << "the dropped F5 started a check after all";
}

TEST_F(CheckWindowTest, ClosingTheWindowDuringACheckEndsIt) {
  LoadExercise("print('done')\n");
  form().SynEdit1->SetText(std::string(kEndless));
  Steps steps;
  steps.Then(1000, [&] { form().RequestClose(); });
  steps.Start();
  const auto start = std::chrono::steady_clock::now();
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_FALSE(AnyChildRunning()) << RunningChildren();
}

// A drawing program runs on the check's own X server, started once and kept
// for the next check; the drawings decide.
TEST_F(CheckWindowTest, ATurtleStarterDrawsTheSameAndAChangedAngleDiffers) {
  const std::string square =
      testing::ReadFile(std::string(TAVUNO_SOURCE_DIR) + "/ruvocode/画正方形");
  ASSERT_NE(square.find("left(90)"), std::string::npos);
  LoadExercise(square);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "✔ 运行结果和参考程序一样！") << Results().Detail();
  EXPECT_TRUE(Results().DrawingsShown());
  EXPECT_EQ(Results().PupilDrawing().ItemCount(), Results().ReferenceDrawing().ItemCount());
  EXPECT_GT(Results().PupilDrawing().ItemCount(), 0u);
  EXPECT_EQ(Results().PupilDrawing().MarkedCount(), 0u);

  std::string changed = square;
  changed.replace(changed.find("left(90)"), 8, "left(91)");
  form().SynEdit1->SetText(changed);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "✘ 运行结果和参考程序不一样");
  EXPECT_NE(Results().Detail().find("画出的图不一样"), std::string::npos) << Results().Detail();
  // The pen's path and the turtle at its end are where the reference has
  // none of them.
  EXPECT_TRUE(Results().DrawingsShown());
  EXPECT_EQ(Results().PupilDrawing().MarkedCount(), 2u);
  EXPECT_EQ(Results().ReferenceDrawing().MarkedCount(), 2u);
  Screenshot("check-drawing");
}

// Each check draws on servers of its own, started ahead when the check
// before it ended and never used again; those left end with the window.
TEST_F(CheckWindowTest, EveryCheckDrawsOnFreshServersAndNoneOutlivesTheWindow) {
  LoadExercise(testing::ReadFile(std::string(TAVUNO_SOURCE_DIR) + "/ruvocode/画正方形"));
  EXPECT_TRUE(XServers().empty());
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_TRUE(Results().DrawingsShown()) << Results().Detail();
  // The first check's own two have ended with it; two start for the next.
  const auto started_ahead = [] {
    for (int i = 0; i < 60 && XServers().size() != 2; ++i)
      testing::PumpEvents(std::chrono::milliseconds(50));
    return XServers();
  };
  const std::set<int> ahead = started_ahead();
  EXPECT_EQ(ahead.size(), 2u);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_TRUE(Results().DrawingsShown()) << Results().Detail();
  const std::set<int> next = started_ahead();
  EXPECT_EQ(next.size(), 2u);
  for (int server : ahead) EXPECT_EQ(next.count(server), 0u) << "used by a second check";
  form_.reset();
  for (int i = 0; i < 60 && !XServers().empty(); ++i)
    testing::PumpEvents(std::chrono::milliseconds(50));
  EXPECT_TRUE(XServers().empty());
}

TEST_F(CheckWindowTest, AProgramWithoutReferenceRunsAlone) {
  OpenWindow();
  form().SynEdit1->SetText("name = input('名字：')\nprint('你好', name)\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "程序运行完了");
  EXPECT_EQ(form().Label6->Caption(), "程序运行完了");
  EXPECT_FALSE(Results().ReferenceShown());
  EXPECT_NE(Results().PupilText().find("名字：12\n你好 12\n"), std::string::npos)
      << Results().PupilText();
  EXPECT_EQ(Results().GotoCaption(), std::nullopt);
}

// Without a reference an error is still an error.
TEST_F(CheckWindowTest, AnErrorWithoutReferenceIsHeadedAsAnError) {
  OpenWindow();
  form().SynEdit1->SetText("print('开始')\nprint(1 / 0)\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "✘ 程序出错了");
  EXPECT_EQ(form().Label6->Caption(), "✘ 程序出错了");
  EXPECT_NE(Results().Detail().find("ZeroDivisionError"), std::string::npos) << Results().Detail();
  EXPECT_EQ(Results().GotoCaption(), "转到第 2 行");
  Screenshot("check-alone-error");
}

// A reference that cannot be run to its end gives nothing to compare with,
// whatever the pupil wrote.
TEST_F(CheckWindowTest, AReferenceThatFailsChecksNothing) {
  struct Row {
    std::string reference;
    std::string teacher;
  };
  for (const Row& row :
       {Row{"print('读文件')\nprint(open('成绩.txt').read())\n",
            "给老师：参考程序出错：FileNotFoundError: [Errno 2] No such file or directory: "
            "'成绩.txt'（参考程序第 2 行）"},
        Row{"import numpy_not_installed\n", "ModuleNotFoundError"},
        Row{"# 测试输入: 5\nwhile True:\n    print(int(input('数：')) * 2)\n",
            "需要更多 # 测试输入 的答案"}}) {
    form_.reset();
    LoadExercise(row.reference);
    form().SynEdit1->SetText("pass\n");
    form().Button10->Click();
    testing::WaitForTheCheck(form());
    EXPECT_EQ(Results().Headline(), "这道题没法用参考程序检查") << row.reference;
    EXPECT_NE(form().Label6->Caption(), "✔ 运行结果和参考程序一样！");
    EXPECT_NE(Results().Detail().find("请告诉老师"), std::string::npos) << Results().Detail();
    EXPECT_NE(Results().Detail().find(row.teacher), std::string::npos) << Results().Detail();
    // The reference's line is not the pupil's to go to.
    EXPECT_EQ(Results().GotoCaption(), std::nullopt);
    EXPECT_TRUE(Results().ReferenceShown());
  }
  Screenshot("check-reference-fails");
}

TEST_F(CheckWindowTest, AnEndlessReferenceChecksNothing) {
  LoadExercise("import time\nwhile True:\n    print('*')\n    time.sleep(0.2)\n");
  form().SynEdit1->SetText(std::string(kEndless));
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "这道题没法用参考程序检查");
  EXPECT_NE(Results().Detail().find("参考程序没有结束"), std::string::npos) << Results().Detail();
  Screenshot("check-reference-endless");
}

// A program that reads no input prints the same whatever the answers: its
// output shows once, and is still compared with each run of the other.
TEST_F(CheckWindowTest, AProgramThatReadsNoInputIsShownOnce) {
  OpenWindow();
  form().SynEdit1->SetText("print('你好')\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "程序运行完了");
  EXPECT_EQ(Results().PupilText(), "—— 运行结果 ——\n你好\n");

  form_.reset();
  LoadExercise(kSum);
  form().SynEdit1->SetText("print('a=3')\nprint('b=4')\nprint('和', 7)\nprint('积', 12)\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "✘ 运行结果和参考程序不一样");
  EXPECT_EQ(Results().Detail(), "第 2 次运行，第 1 行不一样");
  EXPECT_EQ(Results().PupilText(), "—— 运行结果 ——\na=3\nb=4\n和 7\n积 12\n");
  EXPECT_EQ(Results().MarkedPupilLine(), 1);
  EXPECT_EQ(Results().MarkedReferenceLine(), 6);
}

// How many criticals and warnings GTK logs while `action` runs.
int GtkProblemsDuring(const std::function<void()>& action) {
  int problems = 0;
  const guint handler = g_log_set_handler(
      "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) {
        ++*static_cast<int*>(count);
      },
      &problems);
  action();
  g_log_remove_handler("Gtk", handler);
  return problems;
}

// A program may print bytes that are no UTF-8; they show as "�" and the
// rest of the output stays.
TEST_F(CheckWindowTest, OutputThatIsNotUtf8ShowsWithReplacementCharacters) {
  OpenWindow();
  form().SynEdit1->SetText(
      "import sys\nprint('前面')\nsys.stdout.flush()\n"
      "sys.stdout.buffer.write(b'bad \\xff\\xfe\\xe4\\xbd end\\n')\nprint('后面')\n");
  EXPECT_EQ(GtkProblemsDuring([&] {
              form().Button10->Click();
              testing::WaitForTheCheck(form());
            }),
            0);
  EXPECT_EQ(Results().PupilText(), "—— 运行结果 ——\n前面\nbad ���� end\n后面\n");
  Screenshot("check-bad-utf8");

  // Python's message may hold what no UTF-8 can: a lone surrogate.
  form().SynEdit1->SetText("raise ValueError('坏\\udcff')\n");
  EXPECT_EQ(GtkProblemsDuring([&] {
              form().Button10->Click();
              testing::WaitForTheCheck(form());
            }),
            0);
  EXPECT_NE(Results().Detail().find("ValueError: 坏���"), std::string::npos) << Results().Detail();
}

// A program that read no input ran once; its drawing stands beside the
// reference's of whichever run differs.
TEST_F(CheckWindowTest, TheDrawingOfASingleRunShowsBesideAnyRun) {
  OpenWindow();
  const auto drew = [](double length) {
    RunOutcome run;
    run.drawing = {WindowWidget{
        "Tk",
        "",
        {},
        {WindowWidget{"Canvas", "", {CanvasItem{"line", {0, 0, length, 0}, "", "", 1, ""}}, {}}}}};
    return run;
  };
  CheckResult result;
  result.inputs = {{"10"}, {"20"}};
  result.pupil = {drew(10)};
  result.reference = {drew(10), drew(20)};
  result.verdict = JudgeRuns(result.pupil, result.reference);
  ASSERT_EQ(result.verdict.kind, VerdictKind::kDifferent);
  ASSERT_EQ(result.verdict.run, 1u);
  CheckResultWindow results(form().Window());
  results.Show(result);
  EXPECT_TRUE(results.DrawingsShown());
  EXPECT_EQ(results.PupilDrawing().ItemCount(), 1u);
  EXPECT_EQ(results.PupilDrawing().MarkedCount(), 1u);
  EXPECT_EQ(results.ReferenceDrawing().ItemCount(), 1u);
  EXPECT_EQ(results.ReferenceDrawing().MarkedCount(), 1u);
}

// The result window stays above the main window; going to the line must
// leave that line in sight.
TEST_F(CheckWindowTest, GoingToTheLineLeavesItInSight) {
  std::string program;
  for (int line = 1; line < 80; ++line) program += "print(" + std::to_string(line) + ")\n";
  program += "print(undefined_name)\n";
  OpenWindow();
  form().SynEdit1->SetText(program);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_EQ(Results().GotoCaption(), "转到第 80 行");
  Results().ClickGoto();
  testing::PumpEvents(std::chrono::milliseconds(300));
  ASSERT_EQ(CaretLine(), 79);
  GtkTextView* view = GTK_TEXT_VIEW(form().SynEdit1->Inner());
  GtkTextIter caret;
  GtkTextBuffer* buffer = form().SynEdit1->Buffer();
  gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
  GdkRectangle line;
  GdkRectangle shown;
  gtk_text_view_get_iter_location(view, &caret, &line);
  gtk_text_view_get_visible_rect(view, &shown);
  EXPECT_GE(line.y, shown.y);
  EXPECT_LE(line.y + line.height, shown.y + shown.height);
  // Where the line is on the screen, no result window covers it.
  int x = 0;
  int y = 0;
  gtk_text_view_buffer_to_window_coords(view, GTK_TEXT_WINDOW_TEXT, line.x, line.y, &x, &y);
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(gtk_text_view_get_window(view, GTK_TEXT_WINDOW_TEXT), &origin_x, &origin_y);
  const GdkRectangle on_screen{origin_x + x, origin_y + y, 40, line.height};
  if (Results().Visible()) {
    GdkRectangle results;
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(Results().Window())), &results);
    GdkRectangle overlap;
    EXPECT_FALSE(gdk_rectangle_intersect(&on_screen, &results, &overlap));
  }
  Screenshot("check-goto-line");
}

// The sandbox's first process is bwrap's own; what it was started with
// can be read inside. A proxy's password, say, must not be.
TEST_F(CheckWindowTest, NoProcessOfTheSandboxHoldsTheWindowsEnvironment) {
  testing::ScopedEnv proxy("https_proxy", "http://teacher:sk-window-secret-4711@proxy:3128");
  OpenWindow();
  form().SynEdit1->SetText(
      "import glob\nfor p in glob.glob('/proc/[0-9]*/environ'):\n    try:\n"
      "        if b'sk-window-secret-4711' in open(p, 'rb').read():\n"
      "            print('found', p)\n    except OSError:\n        pass\nprint('looked')\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "程序运行完了");
  EXPECT_NE(Results().PupilText().find("looked"), std::string::npos) << Results().PupilText();
  EXPECT_EQ(Results().PupilText().find("found"), std::string::npos) << Results().PupilText();
}

TEST_F(CheckWindowTest, BlanksLeftRunNothing) {
  LoadExercise(kSum);
  std::string blanked = kSum;
  blanked.replace(blanked.find("a + b"), 1, "□");
  blanked.replace(blanked.find("a * b"), 1, "□");
  form().SynEdit1->SetText(blanked + "# □ in a comment\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(form().Label6->Caption(), "还有 2 个空没有填");
  Screenshot("check-status");
  EXPECT_EQ(form().CheckResults(), nullptr);
}

// While blanks are checked, the status line counts them, and says when all
// are right that the check comes next.
TEST_F(CheckWindowTest, TheStatusLineCountsBlanksFilledInRight) {
  OpenWindow();
  form().SynEdit1->OnBlankCheckCount(2, 5);
  EXPECT_EQ(form().Label6->Caption(), "已填对 2 / 5 行");
  form().SynEdit1->OnBlankCheckCount(5, 5);
  EXPECT_EQ(form().Label6->Caption(), "全部填对了！按 F5 检查运行结果");
  GdkRGBA shown{};
  gtk_style_context_get_color(gtk_widget_get_style_context(form().Label6->Inner()),
                              GTK_STATE_FLAG_NORMAL, &shown);
  EXPECT_NEAR(shown.green, 0x80 / 255.0, 0.002);
}

// Whether a sandbox can be made here is found out once for the window's
// lifetime, not before every check.
TEST_F(CheckWindowTest, TheSandboxProbeRunsOnceForManyChecks) {
  testing::TempDir tools;
  const std::string log = (tools.path() / "bwrap.log").string();
  testing::WriteFile(
      tools.path() / "bwrap",
      "#!/bin/sh\nfor last; do :; done\n"
      "case \" $* \" in *' /harness/harness_server.pyc '*) compiled=yes;; esac\n"
      "if [ \"$last\" = /usr/bin/true ]; then echo probe; "
      "elif [ -n \"$compiled\" ]; then echo program; else echo 'program, harness not compiled'; "
      "fi >> '" +
          log + "'\nexec /usr/bin/bwrap \"$@\"\n");
  testing::WriteFile(log, "");
  // As root, the sandbox is made by an account of no rights, which must
  // still reach the wrapper and its log.
  namespace fs = std::filesystem;
  fs::permissions(tools.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  fs::permissions(tools.path() / "bwrap", fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
  fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write | fs::perms::others_read |
                           fs::perms::others_write);
  testing::ScopedEnv path("PATH", tools.path().string() + ":" + std::getenv("PATH"));
  LoadExercise(kSum);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  const std::string calls = testing::ReadFile(log);
  EXPECT_EQ(Results().Headline(), "✔ 运行结果和参考程序一样！") << Results().Detail() << calls;
  // After one probe, each check made one sandbox for each of the two
  // programs; each sandbox made both runs of its program, with the harness
  // compiled once for all.
  std::string expected = "probe\n";
  for (int sandbox = 0; sandbox < 2 * 2; ++sandbox) expected += "program\n";
  EXPECT_EQ(calls, expected);
}

TEST_F(CheckWindowTest, WithoutBwrapTheResultSaysWhyAndHowToFixIt) {
  testing::TempDir empty;
  testing::ScopedEnv path("PATH", empty.path().string());
  LoadExercise(kSum);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(Results().Headline(), "✘ 不能安全地运行程序，没有检查");
  EXPECT_NE(Results().Detail().find("sudo apt install bubblewrap"), std::string::npos)
      << Results().Detail();
  EXPECT_EQ(form().Label6->Caption(), "✘ 不能安全地运行程序，没有检查");
}

}  // namespace
}  // namespace tavuno

namespace tavuno {
namespace {

// A marked item keeps its own colour, and its mark differs plainly from
// that colour and from the white ground, whatever the colour.
TEST(DrawingMarkTest, ADifferenceShowsOnEveryColour) {
  struct Rgb {
    double r, g, b;
  };
  for (const auto& [hex, fill] :
       std::vector<std::pair<std::string, Rgb>>{{"#ff0000", {1, 0, 0}},
                                                {"#0000ff", {0, 0, 1}},
                                                {"#000000", {0, 0, 0}},
                                                {"#ffffff", {1, 1, 1}},
                                                {"#ffd700", {1, 0.84, 0}},
                                                {"#808080", {0.5, 0.5, 0.5}}}) {
    DrawingView view;
    const CanvasItem square{"rectangle", {0, 0, 100, 100}, hex, hex, 1, ""};
    view.Show({square}, {0});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 200);
    cairo_t* cairo = cairo_create(surface);
    view.Draw(cairo, 200, 200);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto far = [](Rgb a, Rgb b) {
      return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.9;
    };
    int standing_out = 0;
    int own_colour = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        const unsigned char* pixel = data + y * stride + x * 4;
        const Rgb seen{pixel[2] / 255.0, pixel[1] / 255.0, pixel[0] / 255.0};
        if (far(seen, fill) && far(seen, Rgb{1, 1, 1})) ++standing_out;
        if (!far(seen, fill) && std::abs(seen.r - fill.r) < 0.02 &&
            std::abs(seen.b - fill.b) < 0.02)
          ++own_colour;
      }
    }
    cairo_surface_destroy(surface);
    EXPECT_GT(standing_out, 200) << hex;
    EXPECT_GT(own_colour, 5000) << hex << " lost its own colour";
  }
}

// The two views share one transform, and the pupil's nothing is said in
// words.
const char kStar[] =
    "import turtle\n"
    "t = turtle.Turtle()\n"
    "t.color('red')\n"
    "t.begin_fill()\n"
    "for i in range(5):\n"
    "    t.forward(100)\n"
    "    t.right(144)\n"
    "t.end_fill()\n"
    "turtle.done()\n";

TEST_F(CheckWindowTest, BothDrawingsShareOneScaleAndNothingDrawnIsSaid) {
  LoadExercise(kStar);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_EQ(Results().Headline(), "✔ 运行结果和参考程序一样！") << Results().Detail();
  EXPECT_EQ(Results().Legend(), "两张图按同样的比例画，可以直接比大小");
  EXPECT_EQ(Results().DrawingNote(), "");
  Screenshot("drawings-same-star");

  std::string bigger = kStar;
  bigger.replace(bigger.find("forward(100)"), 12, "forward(125)");
  form().SynEdit1->SetText(bigger);
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_EQ(Results().Headline(), "✘ 运行结果和参考程序不一样") << Results().Detail();
  const DrawingFit pupil = Results().PupilDrawing().Fit(380, 260);
  const DrawingFit reference = Results().ReferenceDrawing().Fit(380, 260);
  EXPECT_DOUBLE_EQ(pupil.scale, reference.scale);
  EXPECT_DOUBLE_EQ(pupil.offset_x, reference.offset_x);
  EXPECT_DOUBLE_EQ(pupil.offset_y, reference.offset_y);
  EXPECT_GT(Results().PupilDrawing().MarkedCount(), 0u);
  EXPECT_GT(Results().ReferenceDrawing().MarkedCount(), 0u);
  EXPECT_EQ(Results().Legend(),
            "你的图上黑黄虚线标出的，是和参考图不一样的地方\n"
            "参考图上黑黄虚线标出的，是你的图里没有的\n"
            "两张图按同样的比例画，可以直接比大小");
  Screenshot("drawings-bigger-red-star");

  form().SynEdit1->SetText("import turtle\nt = turtle.Turtle()\nturtle.done()\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_EQ(Results().Headline(), "✘ 运行结果和参考程序不一样") << Results().Detail();
  EXPECT_TRUE(Results().DrawingsShown());
  EXPECT_EQ(Results().DrawingNote(), "你的程序没有画出任何东西。");
  EXPECT_EQ(Results().PupilDrawing().ItemCount(), 0u);
  EXPECT_EQ(Results().ReferenceDrawing().MarkedCount(), 0u);
  Screenshot("drawings-nothing");
}

// The pupil left out the reference's last part: nothing of the pupil's is
// wrong, and the part that is not there is marked on the reference's
// picture.
TEST_F(CheckWindowTest, APartThePupilLeftOutIsMarkedOnTheReference) {
  const std::string square =
      "import turtle\n"
      "t = turtle.Turtle()\n"
      "for i in range(4):\n"
      "    t.forward(100)\n"
      "    t.left(90)\n";
  const std::string circle = "t.color('blue')\nt.circle(30)\nt.color('black')\n";
  LoadExercise(square + circle + "turtle.done()\n");
  form().SynEdit1->SetText(square + "turtle.done()\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_EQ(Results().Headline(), "✘ 运行结果和参考程序不一样") << Results().Detail();
  EXPECT_EQ(Results().PupilDrawing().MarkedCount(), 0u);
  const std::vector<CanvasItem> marked = Results().ReferenceDrawing().MarkedItems();
  EXPECT_TRUE(std::any_of(marked.begin(), marked.end(), [](const CanvasItem& item) {
    return item.kind == "line" && item.fill == "#0000ff";
  })) << "the circle is not marked";
  // The square and the turtle are in both pictures.
  EXPECT_TRUE(std::none_of(marked.begin(), marked.end(), [](const CanvasItem& item) {
    return item.fill == "#000000" || item.outline == "#000000";
  }));
  EXPECT_EQ(Results().Legend(),
            "参考图上黑黄虚线标出的，是你的图里没有的\n两张图按同样的比例画，可以直接比大小");
  Screenshot("drawings-part-left-out");
}

// Each line of the legend is there when its picture carries marks, and
// says which picture it means once both do.
struct LegendRow {
  std::string name;
  std::vector<CanvasItem> pupil;
  std::vector<CanvasItem> reference;
  std::size_t pupil_marked;
  std::size_t reference_marked;
  std::string legend;
};

void PrintTo(const LegendRow& row, std::ostream* out) { *out << row.name; }

class DrawingLegendTable : public testing::WindowFixture,
                           public ::testing::WithParamInterface<LegendRow> {};

TEST_P(DrawingLegendTable, MarksBothPicturesAndExplainsThem) {
  const auto drew = [](std::vector<CanvasItem> items) {
    RunOutcome run;
    run.drawing = {WindowWidget{"Tk", "", {}, {WindowWidget{"Canvas", "", std::move(items), {}}}}};
    return run;
  };
  OpenWindow();
  CheckResult result;
  result.pupil = {drew(GetParam().pupil)};
  result.reference = {drew(GetParam().reference)};
  result.verdict = JudgeRuns(result.pupil, result.reference);
  ASSERT_EQ(result.verdict.kind, VerdictKind::kDifferent);
  CheckResultWindow results(form().Window());
  results.Show(result);
  EXPECT_EQ(results.PupilDrawing().MarkedCount(), GetParam().pupil_marked);
  EXPECT_EQ(results.ReferenceDrawing().MarkedCount(), GetParam().reference_marked);
  EXPECT_EQ(results.Legend(), GetParam().legend);
}

const CanvasItem kShort{"line", {0, 0, 50, 0}, "#000000", "", 1, ""};
const CanvasItem kLong{"line", {0, 0, 90, 0}, "#000000", "", 1, ""};
const CanvasItem kCross{"line", {0, 0, 0, 50}, "#ff0000", "", 1, ""};

INSTANTIATE_TEST_SUITE_P(
    Rows, DrawingLegendTable,
    ::testing::Values(LegendRow{"LeftOut",
                                {kShort},
                                {kShort, kCross},
                                0,
                                1,
                                "参考图上黑黄虚线标出的，是你的图里没有的\n"
                                "两张图按同样的比例画，可以直接比大小"},
                      LegendRow{"DrawnMore",
                                {kShort, kCross},
                                {kShort},
                                1,
                                0,
                                "黑黄虚线标出的，是和参考图不一样的地方\n"
                                "两张图按同样的比例画，可以直接比大小"},
                      LegendRow{"DrawnOtherwise",
                                {kShort, kLong},
                                {kShort, kCross},
                                1,
                                1,
                                "你的图上黑黄虚线标出的，是和参考图不一样的地方\n"
                                "参考图上黑黄虚线标出的，是你的图里没有的\n"
                                "两张图按同样的比例画，可以直接比大小"}),
    [](const ::testing::TestParamInfo<LegendRow>& info) { return info.param.name; });

}  // namespace
}  // namespace tavuno
