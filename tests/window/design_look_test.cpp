// The window as the design draws it, whatever the desktop's theme: each
// control in its rectangle with the design's bevels and colours. The same
// tests run once as the program usually starts and once under a user
// gtk.css and GTK_THEME that would reshape every widget (user_theme_main).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gui_helpers.h"
#include "tests/window/drawn_client_area.h"
#include "tests/window/shown_form_fixture.h"
#include "window/unit1.h"

namespace tavuno {
namespace {

using testing::DrawnClientArea;
using testing::PumpEvents;

constexpr std::uint32_t kFace = 0xdcdad5;
constexpr std::uint32_t kShadow = 0x9e9a91;
constexpr std::uint32_t kWhite = 0xffffff;
constexpr std::uint32_t kBlack = 0x000000;

class DesignLookTest : public testing::ShownFormFixture {};

struct Pixel {
  int dx;
  int dy;
  std::uint32_t rgb;
};

// Raised: white above and left, black below and right, grey inside that.
std::vector<Pixel> Raised(int left, int width, int height, std::uint32_t face = kFace) {
  return {{left, 0, kWhite},
          {left + width - 1, height - 1, kBlack},
          {left + width - 2, height - 2, kShadow},
          {left + 3, 3, face}};
}
// Sunken: grey then black above and left, white then the face below and right.
std::vector<Pixel> Sunken(int width, int height) {
  return {{0, 0, kShadow},
          {1, 1, kBlack},
          {width - 1, height - 1, kWhite},
          {width - 2, height - 2, kFace}};
}
std::vector<Pixel> operator+(std::vector<Pixel> a, const std::vector<Pixel>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(DesignLookTest, ControlsKeepTheirRectanglesBevelsAndColours) {
  struct Expected {
    const TControl* control;
    std::vector<Pixel> pixels;
    // A colour that some pixel of the control shows: its text's.
    std::uint32_t text = kFace;
  };
  const Expected expected[] = {
      {form().Button1.get(), Raised(0, 95, 38)},
      {form().Button10.get(), Raised(0, 95, 36)},
      {form().Button9.get(), Raised(0, 115, 36, 0x0000ff), 0xffff00},
      {form().edt1.get(), Sunken(296, 45) + std::vector<Pixel>{{290, 22, kWhite}}},
      {form().lst1.get(), Sunken(240, 493) + std::vector<Pixel>{{200, 480, kWhite}}},
      {form().SynEdit1.get(), Sunken(811, 491)},
      // The entry 60 wide, the button beside it with its black arrow.
      {form().ComboBox1.get(),
       Sunken(60, 39) + Raised(60, 35, 39) + std::vector<Pixel>{{77, 17, kBlack}}},
      {form().Label5.get(), {{490, 44, kFace}}, 0x0000ff},
      {form().Label4.get(), {{66, 22, kFace}}, 0x800000},
      {form().Label1.get(), {{200, 44, kFace}}, kBlack},
      {form().lbl2.get(), {}, 0x008000},
      {form().Label6.get(), {{5, 5, kFace}, {700, 33, kFace}}},
  };
  const DrawnClientArea drawn(form());
  for (const auto& e : expected) {
    SCOPED_TRACE(e.control->Name());
    const Bounds& design = e.control->BoundsRect();
    const GtkAllocation a = testing::GtkAllocationOf(e.control->Outer());
    EXPECT_EQ(a.x, design.left);
    EXPECT_EQ(a.y, design.top);
    EXPECT_EQ(a.width, design.width);
    EXPECT_EQ(a.height, design.height);
    for (const Pixel& p : e.pixels) {
      EXPECT_EQ(drawn.At(design.left + p.dx, design.top + p.dy), p.rgb)
          << "at " << p.dx << "," << p.dy << " within the control";
    }
    if (e.text != kFace) {
      EXPECT_TRUE(drawn.Shows(design, e.text)) << std::hex << e.text;
    }
  }
}

// GTK 2 drew the list's rows 44 pixels apart, the 40 of the design's item
// height and the tree view's separator, inside a frame two pixels wide.
TEST_F(DesignLookTest, ListRowsStandWhereTheyDid) {
  form().lst1->SetItems({"一到一百求和", "数字填空练习", "九九乘法表"});
  PumpEvents();
  GtkTreeView* view = GTK_TREE_VIEW(form().lst1->Inner());
  int x = -1;
  int y = -1;
  ASSERT_TRUE(
      gtk_widget_translate_coordinates(GTK_WIDGET(view), form().lst1->Outer(), 0, 0, &x, &y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(view)), 236);
  EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(view)), 489);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(view, path, nullptr, &area);
    gtk_tree_path_free(path);
    EXPECT_EQ(area.y, 44 * row);
    EXPECT_EQ(area.height, 44);
  }
}

// The chosen exercise stays marked when the pupil goes on in the editor:
// blue while the list has the focus, grey after, in white letters.
TEST_F(DesignLookTest, TheChosenRowStaysMarkedWithoutTheFocus) {
  form().lst1->SetItems({"一到一百求和", "数字填空练习", "九九乘法表"});
  form().lst1->SelectAndShow(1);
  testing::FocusWindow(form().Window());
  form().lst1->GrabFocus();
  PumpEvents();
  ASSERT_TRUE(form().lst1->HasFocus());
  const Bounds& list = form().lst1->BoundsRect();
  const int row_x = list.left + 230;
  const int row_y = list.top + 2 + 44 + 40;
  EXPECT_EQ(DrawnClientArea(form()).At(row_x, row_y), 0x4b6983u);
  form().SynEdit1->GrabFocus();
  PumpEvents();
  EXPECT_EQ(form().lst1->ItemIndex(), 1);
  EXPECT_EQ(DrawnClientArea(form()).At(row_x, row_y), 0x9c9a94u);
}

// A scroll bar's steppers show GTK 2's small triangles: grey where the bar
// cannot go further, black where it can.
TEST_F(DesignLookTest, ScrollBarStepperArrowsAreTheDesigns) {
  std::vector<std::string> many(40, "猜数字");
  form().lst1->SetItems(many);
  PumpEvents();
  GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(form().lst1->Outer()));
  ASSERT_TRUE(gtk_widget_get_visible(bar));
  int x = 0;
  int y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(bar, form().lst1->Outer(), 0, 0, &x, &y));
  const Bounds& list = form().lst1->BoundsRect();
  const int height = gtk_widget_get_allocated_height(bar);
  EXPECT_EQ(gtk_widget_get_allocated_width(bar), 16);
  const DrawnClientArea drawn(form());
  // The middle of each arrow's broad end.
  EXPECT_EQ(drawn.At(list.left + x + 7, list.top + y + 9), kShadow);
  EXPECT_EQ(drawn.At(list.left + x + 7, list.top + y + height - 10), kBlack);
}

// Under the sheet lies GTK's own Adwaita, even where GTK_THEME names
// another theme; what the sheet leaves alone (a widget the design never
// used) shows Adwaita's colours: here a switch's border.
TEST_F(DesignLookTest, GtksOwnThemeLiesUnderTheSheet) {
  GtkWidget* probe = gtk_switch_new();
  g_object_ref_sink(probe);
  GdkRGBA* border = nullptr;
  gtk_style_context_get(gtk_widget_get_style_context(probe), GTK_STATE_FLAG_NORMAL, "border-color",
                        &border, nullptr);
  ASSERT_NE(border, nullptr);
  gchar* shown = gdk_rgba_to_string(border);
  EXPECT_EQ(std::string(shown), "rgb(205,199,194)");
  g_free(shown);
  gdk_rgba_free(border);
  g_object_unref(probe);
}

}  // namespace
}  // namespace tavuno
