/*
 * Checks the hints on the window's controls in two ways. The first test reads the tooltip text set
 * on each control's outer widget and needs no pointer. The second rests the real pointer on
 * Button4 and waits for the tooltip to appear on the screen, so it needs a display, input focus
 * and a running event loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/window/window_fixture.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

class HintWindowTest : public testing::WindowFixture {};

// GTK hands back a copy the caller must free, or null without a tooltip; null becomes "", so a
// missing hint fails the comparison instead of crashing.
std::string TooltipText(GtkWidget* widget) {
  gchar* text = gtk_widget_get_tooltip_text(widget);
  std::string tooltip = text ? text : "";
  g_free(text);
  return tooltip;
}

TEST_F(HintWindowTest, EachButtonAndTheEditorChooserSaysWhatItDoes) {
  OpenWindow();
  const std::vector<std::pair<const TControl*, std::string>> rows = {
      {form().Button2.get(), "用右上角选的编辑器运行完整的程序，挖掉的空会先补回去"},
      {form().Button1.get(), "把编辑器里的程序用上面的题目名保存成习题"},
      {form().Button3.get(), "把上面这个题目名的习题放进回收站"},
      {form().Button4.get(), "把代码里随机挑出的数字换成 □，请你填回去"},
      {form().Button5.get(), "把代码里随机挑出的字母换成 □，请你填回去"},
      {form().Button6.get(), "把代码里随机挑出的关键字换成 □，请你填回去"},
      {form().Button7.get(), "用右上角选的编辑器打开你填好的程序，自己运行、找错"},
      {form().Button9.get(), "请 AI 按上面的题目名写一个程序，放进编辑器"},
      {form().Button10.get(), "运行你的程序，和参考程序比一比，看看结果一样不一样"},
      {form().ComboBox1.get(), "选一个编辑器，运行和调试代码时用它打开程序"},
  };
  for (const auto& [control, text] : rows) {
    EXPECT_EQ(TooltipText(control->Outer()), text) << control->Name();
  }
}

// The real pointer rests on 数字填空 and the toolkit shows its sentence.
TEST_F(HintWindowTest, RestingThePointerOnAButtonShowsItsSentence) {
  OpenWindow();
  testing::FocusWindow(form().Window());
  GtkWidget* button = form().Button4->Outer();
  gint left = 0;
  gint top = 0;
  gdk_window_get_origin(gtk_widget_get_window(button), &left, &top);
  // A button draws in its parent's GdkWindow, so its allocation is added to that window's origin:
  // origin 100, x 20 and width 80 give 100 + 20 + 40 = 160.
  const int x =
      left + testing::GtkAllocationOf(button).x + testing::GtkAllocationOf(button).width / 2;
  const int y =
      top + testing::GtkAllocationOf(button).y + testing::GtkAllocationOf(button).height / 2;
  ASSERT_EQ(testing::Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)), 0);
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (shown.empty() && std::chrono::steady_clock::now() < deadline) {
    // The tooltip's delay runs on the main loop, so a plain sleep here would never let it appear.
    PumpEvents(std::chrono::milliseconds(100));
    shown = testing::ShownTooltip();
  }
  EXPECT_EQ(shown, "把代码里随机挑出的数字换成 □，请你填回去");
  std::filesystem::create_directories(TAVUNO_BINARY_DIR "/screenshots");
  testing::SaveScreenshot(TAVUNO_BINARY_DIR "/screenshots/tooltip.png");
  testing::Xdotool("mousemove --sync 0 0");
}

}  // namespace
}  // namespace tavuno
