// The window on a screen of twice the density (GDK_SCALE=2): every logical
// pixel of the design takes two device pixels each way, and what is drawn is
// drawn at the device's pixels, not blown up from a picture half the size.
// GDK reads GDK_SCALE once, in gtk_init, so this program has a main of its
// own.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch_home.h"
#include "tests/window/check_wait.h"
#include "tests/window/pupil_window_fixture.h"
#include "window/image1.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

constexpr int kScale = 2;
constexpr char kScreenshots[] = TAVUNO_BINARY_DIR "/screenshots/";

// A screenshot's pixels, in device pixels of the X screen.
class Screen {
 public:
  explicit Screen(const std::string& name) {
    std::filesystem::create_directories(kScreenshots);
    const std::string path = kScreenshots + name;
    std::filesystem::remove(path);
    testing::SaveScreenshot(path);
    pixbuf_ = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  }
  ~Screen() {
    if (pixbuf_) g_object_unref(pixbuf_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool Taken() const { return pixbuf_ != nullptr; }
  int Width() const { return gdk_pixbuf_get_width(pixbuf_); }
  int Height() const { return gdk_pixbuf_get_height(pixbuf_); }
  // 0xRRGGBB.
  unsigned At(int x, int y) const { return Rgb(pixbuf_, x, y); }

  static unsigned Rgb(GdkPixbuf* pixbuf, int x, int y) {
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                      x * gdk_pixbuf_get_n_channels(pixbuf);
    return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
  }

 private:
  GdkPixbuf* pixbuf_ = nullptr;
};

// Where a window's top left corner stands on the screen, in device pixels.
void DeviceOrigin(GdkWindow* window, int& x, int& y) {
  gdk_window_get_origin(window, &x, &y);
  x *= gdk_window_get_scale_factor(window);
  y *= gdk_window_get_scale_factor(window);
}

// The size the X server gives the window, in its own (device) pixels.
std::pair<int, int> XWindowSize(GtkWidget* window) {
  const std::string command = "xwininfo -id " + testing::XWindowId(window);
  int width = -1, height = -1;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      std::sscanf(line, "  Width: %d", &width);
      std::sscanf(line, "  Height: %d", &height);
    }
    ::pclose(pipe);
  }
  return {width, height};
}

// How many pixel rows `text` blackens when drawn in `font` at `pixels` px
// and without anti-aliasing, as the editor draws code: the height a line of
// code must have on the screen.
int InkRows(const std::string& text, const PangoFontDescription* font, double pixels) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 200);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  PangoFontDescription* sized = pango_font_description_copy(font);
  pango_font_description_set_absolute_size(sized, pixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, sized);
  pango_font_description_free(sized);
  pango_layout_set_text(layout, text.c_str(), -1);
  cairo_move_to(cr, 10, 10);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  int rows = 0;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < 200; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface));
    for (int x = 0; x < 1000; ++x) {
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
        ++rows;
        break;
      }
    }
  }
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return rows;
}

class HiDpiWindowTest : public testing::PupilWindowFixture {
 protected:
  GdkWindow* FormWindow() { return gtk_widget_get_window(GTK_WIDGET(form().Window())); }
  GtkTextView* Code() { return GTK_TEXT_VIEW(form().SynEdit1->Inner()); }
  // The device rows `line` of the code takes on the screen.
  void LineRows(int line, int& top, int& bottom) {
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line(form().SynEdit1->Buffer(), &at, line);
    int y = 0, height = 0;
    gtk_text_view_get_line_yrange(Code(), &at, &y, &height);
    int window_y = 0;
    gtk_text_view_buffer_to_window_coords(Code(), GTK_TEXT_WINDOW_TEXT, 0, y, nullptr, &window_y);
    int x0 = 0, y0 = 0;
    DeviceOrigin(gtk_text_view_get_window(Code(), GTK_TEXT_WINDOW_TEXT), x0, y0);
    top = y0 + window_y * kScale;
    bottom = top + height * kScale;
  }
  // A loaded exercise with blanks, one filled in right and one wrong.
  void ShowTickAndCrossAtTheTop() {
    ShowTickAndCross("ctrl+Home");
    ASSERT_EQ(form().SynEdit1->CheckMarkOn(0), LineCheck::Right);
    ASSERT_EQ(form().SynEdit1->CheckMarkOn(1), LineCheck::Wrong);
    // The caret leaves the editor, so that it and a bold bracket pair are
    // not in the pictures below.
    form().lst1->GrabFocus();
    PumpEvents(std::chrono::milliseconds(300));
  }
};

TEST_F(HiDpiWindowTest, TheWindowTakesTwiceTheDevicePixelsAndStaysSharp) {
  ShowTickAndCrossAtTheTop();
  ASSERT_EQ(gdk_window_get_scale_factor(FormWindow()), kScale);

  // The client area of the design, 1204 × 606, in the X server's pixels.
  EXPECT_EQ(XWindowSize(GTK_WIDGET(form().Window())), std::make_pair(1204 * kScale, 606 * kScale));
  EXPECT_EQ(gdk_window_get_width(FormWindow()) * kScale, 2408);
  EXPECT_EQ(gdk_window_get_height(FormWindow()) * kScale, 1212);

  // Every control at its design rectangle, in logical pixels; those the
  // design puts in the client area fit in it whole.
  const TControl* const controls[] = {
      form().edt1.get(),    form().lst1.get(),     form().Button1.get(),   form().lbl1.get(),
      form().lbl2.get(),    form().SynEdit1.get(), form().Button2.get(),   form().Button3.get(),
      form().Button4.get(), form().Button5.get(),  form().Button6.get(),   form().Button7.get(),
      form().Image1.get(),  form().Label1.get(),   form().ComboBox1.get(), form().Label2.get(),
      form().Label4.get(),  form().Label5.get(),   form().Button9.get(),   form().Memo3.get(),
      form().Memo4.get(),   form().Memo5.get(),    form().Memo6.get(),     form().Button10.get(),
      form().Label6.get()};
  for (const TControl* control : controls) {
    SCOPED_TRACE(control->Name());
    const Bounds& design = control->BoundsRect();
    const GtkAllocation a = testing::GtkAllocationOf(control->Outer());
    EXPECT_EQ(a.x, design.left);
    EXPECT_EQ(a.y, design.top);
    EXPECT_EQ(a.width, design.width);
    EXPECT_EQ(a.height, design.height);
    if (design.top < 606) {
      EXPECT_LE(a.x + a.width, 1204);
      EXPECT_LE(a.y + a.height, 606);
    }
  }

  // The gutter: 61 logical pixels, 122 of the device.
  GdkWindow* gutter = gtk_text_view_get_window(Code(), GTK_TEXT_WINDOW_LEFT);
  ASSERT_NE(gutter, nullptr);
  EXPECT_EQ(gdk_window_get_width(gutter) * gdk_window_get_scale_factor(gutter), 122);

  Screen screen("hidpi_window.png");
  ASSERT_TRUE(screen.Taken());
  int gutter_x = 0, gutter_y = 0;
  DeviceOrigin(gutter, gutter_x, gutter_y);
  int top = 0, bottom = 0;
  LineRows(2, top, bottom);
  // The separator, a logical pixel after the marks, numbers and change bar
  // (49), is two device pixels wide, 98 device pixels in.
  const int middle = (top + bottom) / 2;
  EXPECT_EQ(screen.At(gutter_x + 98, middle), 0x808080u);
  EXPECT_EQ(screen.At(gutter_x + 99, middle), 0x808080u);
  EXPECT_NE(screen.At(gutter_x + 97, middle), 0x808080u);
  EXPECT_NE(screen.At(gutter_x + 100, middle), 0x808080u);

  // The tick and the cross of the first two lines, drawn at the device's
  // pixels: ten logical pixels high, so about twenty device rows.
  const auto mark_rows = [&](int line, unsigned colour) {
    int line_top = 0, line_bottom = 0;
    LineRows(line, line_top, line_bottom);
    int rows = 0;
    for (int y = line_top; y < line_bottom; ++y) {
      for (int x = gutter_x; x < gutter_x + 48; ++x) {
        if (screen.At(x, y) == colour) {
          ++rows;
          break;
        }
      }
    }
    return rows;
  };
  EXPECT_GE(mark_rows(0, 0x00A000), 18);
  EXPECT_GE(mark_rows(1, 0xE00000), 18);

  // The code's font at twice its pixels: the design's 16-pixel cell (a
  // character 16 × 6/7 pixels high) is 32 device pixels, so the third line
  // blackens as many rows as its text drawn at 2 × 16 × 6/7 px; and its
  // pixels are the page's and the tokens' colours only, with no greys of
  // anti-aliasing between them.
  PangoContext* context = gtk_widget_get_pango_context(GTK_WIDGET(Code()));
  const PangoFontDescription* code_font = pango_context_get_font_description(context);
  // GTK gives the size in points, at the context's resolution.
  double code_pixels =
      static_cast<double>(pango_font_description_get_size(code_font)) / PANGO_SCALE;
  if (!pango_font_description_get_size_is_absolute(code_font))
    code_pixels *= pango_cairo_context_get_resolution(context) / 72;
  EXPECT_NEAR(code_pixels, 16.0 * 6 / 7, 0.01);
  int text_x = 0, text_y = 0;
  DeviceOrigin(gtk_text_view_get_window(Code(), GTK_TEXT_WINDOW_TEXT), text_x, text_y);
  // The code starts where the gutter ends, 122 device pixels on.
  EXPECT_EQ(text_x - gutter_x, 122);
  int ink_rows = 0;
  std::set<unsigned> colours;
  for (int y = top; y < bottom; ++y) {
    bool inked = false;
    for (int x = text_x; x < text_x + 400; ++x) {
      const unsigned colour = screen.At(x, y);
      colours.insert(colour);
      if (colour != 0xFFFFFF) inked = true;
    }
    if (inked) ++ink_rows;
  }
  EXPECT_EQ(ink_rows, InkRows("print(x + y)", code_font, kScale * 16.0 * 6 / 7));
  EXPECT_LE(colours.size(), 5u) << "the line's text is anti-aliased or blown up";

  // A caption, Label5's blue sentence: drawn at the device's pixels, most
  // of its ink is the pure blue of the design, with a thin edge of blends.
  // Drawn at half the pixels and blown up, its strokes would be mostly edge
  // (about 0.4 of solid blue when doubled pixel by pixel, 0.05 when blended).
  int form_x = 0, form_y = 0;
  DeviceOrigin(FormWindow(), form_x, form_y);
  // The window lies wholly on the screen.
  EXPECT_GE(form_x, 0);
  EXPECT_GE(form_y, 0);
  EXPECT_LE(form_x + 2408, screen.Width());
  EXPECT_LE(form_y + 1212, screen.Height());

  const Bounds& caption = form().Label5->BoundsRect();
  const unsigned grey = screen.At(form_x + caption.left * kScale, form_y + caption.top * kScale);
  int solid = 0, blended = 0;
  for (int y = caption.top * kScale; y < (caption.top + caption.height) * kScale; ++y) {
    for (int x = caption.left * kScale; x < (caption.left + caption.width) * kScale; ++x) {
      const unsigned colour = screen.At(form_x + x, form_y + y);
      if (colour == 0x0000FF) {
        ++solid;
      } else if (colour != grey) {
        ++blended;
      }
    }
  }
  ASSERT_GT(solid + blended, 0);
  EXPECT_GE(static_cast<double>(solid) / (solid + blended), 0.5)
      << solid << " solid pixels, " << blended << " blended";

  // The picture, a bitmap of the design, doubles each of its pixels into
  // two by two of the same colour instead of blurring between them.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const std::string_view bytes = Image1Bitmap();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                          nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_NE(picture, nullptr);
  const GtkAllocation image = testing::GtkAllocationOf(form().Image1->Outer());
  const int image_x = form_x + image.x * kScale;
  const int image_y = form_y + image.y * kScale;
  int wrong = 0;
  for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
      const unsigned colour = Screen::Rgb(picture, x, y);
      for (int dy = 0; dy < kScale; ++dy) {
        for (int dx = 0; dx < kScale; ++dx) {
          if (screen.At(image_x + x * kScale + dx, image_y + y * kScale + dy) != colour) ++wrong;
        }
      }
    }
  }
  g_object_unref(loader);
  EXPECT_EQ(wrong, 0) << "device pixels of the picture differ from its bitmap";
}

// The result window of a check and a message box, at the same density.
TEST_F(HiDpiWindowTest, TheResultWindowAndAMessageBoxScaleToo) {
  AddExercise("sum",
              "# 测试输入: 3, 4\na = int(input('a='))\nb = int(input('b='))\nprint('和', a + b)\n");
  OpenWindow();
  Load("sum");
  form().SynEdit1->SetText(
      "# 测试输入: 3, 4\na = int(input('a='))\nb = int(input('b='))\nprint('和', a - b)\n");
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  ASSERT_NE(form().CheckResults(), nullptr);
  GtkWindow* results = form().CheckResults()->Window();
  PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(results)); });
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(results));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(gdk_window_get_scale_factor(window), kScale);
  EXPECT_EQ(XWindowSize(GTK_WIDGET(results)),
            std::make_pair(gdk_window_get_width(window) * kScale,
                           gdk_window_get_height(window) * kScale));
  PumpEvents(std::chrono::milliseconds(500));
  Screen result_screen("hidpi_check_result.png");
  EXPECT_TRUE(result_screen.Taken());
  gtk_widget_hide(GTK_WIDGET(results));

  // The box is the window's own, shown for real; a moment after it shows,
  // its picture is taken and Enter answers it.
  struct Seen {
    std::pair<int, int> x_size{-1, -1};
    std::pair<int, int> device_size{0, 0};
  } seen;
  g_timeout_add(
      600,
      [](gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
          auto* box = static_cast<GtkWindow*>(item->data);
          if (!GTK_IS_MESSAGE_DIALOG(box) || !gtk_widget_get_visible(GTK_WIDGET(box))) continue;
          GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(box));
          seen->x_size = XWindowSize(GTK_WIDGET(box));
          seen->device_size = {gdk_window_get_width(gdk) * gdk_window_get_scale_factor(gdk),
                               gdk_window_get_height(gdk) * gdk_window_get_scale_factor(gdk)};
          Screen box_screen("hidpi_message_box.png");
          testing::FocusWindow(box);
          testing::Xdotool("key Return");
        }
        g_list_free(windows);
        return FALSE;
      },
      &seen);
  MessageBoxes boxes("Tavuno");
  boxes.SetParent(form().Window());
  EXPECT_EQ(boxes.AskWarning("是否删除 sum 这道习题"), ModalResult::mrOk);
  EXPECT_GT(seen.device_size.first, 0);
  EXPECT_EQ(seen.x_size, seen.device_size);
}

}  // namespace
}  // namespace tavuno

int main(int argc, char** argv) {
  tavuno::testing::ScratchHome home;
  ::setenv("GTK_MODULES", "gail", 1);
  // The X11 backend at twice the density, whatever the desktop says.
  ::setenv("GDK_BACKEND", "x11", 1);
  ::setenv("GDK_SCALE", "2", 1);
  ::unsetenv("GDK_DPI_SCALE");
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
