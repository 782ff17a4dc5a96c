#include "editor/editor_gutter.h"

#include <string>
#include <string_view>

#include "base/callback_guard.h"
#include "editor/editor_font.h"
#include "widgets/control.h"

namespace tavuno {
namespace {

constexpr Color kModified{0xFCE900};
constexpr Color kBookmarkFill{0xDCE6F4};
constexpr Color kRight{0x00A000};
constexpr Color kWrong{0xE00000};
// Where a check mark stands in the marks column, and its size.
constexpr double kCheckX = 2;
constexpr double kCheckSize = 10;
// Enough of a line to find its baseline; a longer line is not laid out whole
// at every draw.
constexpr std::size_t kMeasuredBytes = 2000;

bool IsAscii(std::string_view text) {
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

void Fill(cairo_t* cr, Color color, double x, double y, double width, double height) {
  SetSourceColor(cr, color);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

void SetColor(cairo_t* cr, Color color) { SetSourceColor(cr, color); }

int Digits(int number) {
  int digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

EditorGutter::EditorGutter(GtkTextView* view, GutterSource source)
    : view_(view), source_(std::move(source)) {
  gtk_text_view_set_border_window_size(view_, GTK_TEXT_WINDOW_LEFT, Width());
  // After the view has drawn the border window's background.
  g_signal_connect_after(view_, "draw", G_CALLBACK(Drawn), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(ButtonPress), this);
}

EditorGutter::~EditorGutter() { g_signal_handlers_disconnect_by_data(view_, this); }

int EditorGutter::DigitWidth() {
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(view_), "0");
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

void EditorGutter::UpdateWidth() {
  const int digits = Digits(std::max(source_.line_count(), 1));
  // The design's two digits fit the design's font; a larger one widens them.
  const int wanted = std::max(kNumbersWidth, digits * DigitWidth() + 1);
  if (wanted == numbers_width_) return;
  numbers_width_ = wanted;
  gtk_text_view_set_border_window_size(view_, GTK_TEXT_WINDOW_LEFT, Width());
}

gboolean EditorGutter::Drawn(GtkWidget* widget, cairo_t* cr, gpointer self) {
  return RunGuarded("drawing the editor's gutter", gboolean{FALSE}, [&]() -> gboolean {
    auto* gutter = static_cast<EditorGutter*>(self);
    GdkWindow* left = gtk_text_view_get_window(gutter->view_, GTK_TEXT_WINDOW_LEFT);
    if (!left || !gtk_cairo_should_draw_window(cr, left)) return FALSE;
    cairo_save(cr);
    gtk_cairo_transform_to_window(cr, widget, left);
    GdkRectangle area;
    if (!gdk_cairo_get_clip_rectangle(cr, &area)) {
      area = {0, 0, gdk_window_get_width(left), gdk_window_get_height(left)};
    }
    gutter->Draw(cr, area);
    cairo_restore(cr);
    return FALSE;
  });
}

void EditorGutter::Draw(cairo_t* cr, const GdkRectangle& area) {
  const int bar_x = kMarksWidth + numbers_width_;
  const int separator_x = bar_x + kChangeBarWidth;
  Fill(cr, clBtnFace, 0, area.y, bar_x + kChangeBarWidth, area.height);
  Fill(cr, clWhite, separator_x, area.y, kSeparatorWidth + kFoldingWidth, area.height);
  SetColor(cr, clGray);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, separator_x + 0.5, area.y);
  cairo_line_to(cr, separator_x + 0.5, area.y + area.height);
  cairo_stroke(cr);

  PangoLayout* layout = AliasedLayout();
  // Each line's own layout gives where its digits stand: a line with Chinese
  // takes a taller font than the numbers, and its text stands lower.
  PangoLayout* line_layout = AliasedLayout();
  pango_layout_set_text(layout, "0", -1);
  const double number_baseline =
      static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  // How far above the baseline the middle of a digit stands.
  mark_rise_ = static_cast<int>(number_baseline) - (ink.y + ink.height / 2);

  const double ascii_digit_top = DigitTop(line_layout, std::string());

  int top = 0, bottom = 0;
  gtk_text_view_window_to_buffer_coords(view_, GTK_TEXT_WINDOW_LEFT, 0, area.y, nullptr, &top);
  gtk_text_view_window_to_buffer_coords(view_, GTK_TEXT_WINDOW_LEFT, 0, area.y + area.height,
                                        nullptr, &bottom);
  GtkTextIter iter;
  gtk_text_view_get_line_at_y(view_, &iter, top, nullptr);
  for (;;) {
    int y = 0, height = 0;
    gtk_text_view_get_line_yrange(view_, &iter, &y, &height);
    if (y > bottom) break;
    if (height > 0) {
      int window_y = 0;
      gtk_text_view_buffer_to_window_coords(view_, GTK_TEXT_WINDOW_LEFT, 0, y, nullptr, &window_y);
      const int line = gtk_text_iter_get_line(&iter);
      const std::string text = source_.text(line);
      // ASCII takes the editor's own face alone, so such a line puts its
      // digits where a lone digit stands; only the others are laid out.
      const double digit_top = IsAscii(text) ? ascii_digit_top : DigitTop(line_layout, text);
      const double baseline = window_y + digit_top + number_baseline;
      DrawLine(cr, layout, line, window_y, height, baseline);
    }
    if (!gtk_text_iter_forward_line(&iter)) break;
  }
  g_object_unref(line_layout);
  g_object_unref(layout);
}

// Pango's baseline of a line is rounded to whole pixels; its glyphs are not.
// So the line is laid out with a digit after it, and the digit's place in it
// is where the line's text puts a digit.
double EditorGutter::DigitTop(PangoLayout* line_layout, std::string text) {
  std::size_t cut = std::min(text.size(), kMeasuredBytes);
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  text.resize(cut);
  text += '0';
  pango_layout_set_text(line_layout, text.data(), static_cast<int>(text.size()));
  PangoLayoutIter* iter = pango_layout_get_iter(line_layout);
  PangoRectangle digit;
  do {
    pango_layout_iter_get_run_extents(iter, nullptr, &digit);
  } while (pango_layout_iter_next_run(iter) && pango_layout_iter_get_run(iter));
  pango_layout_iter_free(iter);
  return static_cast<double>(digit.y) / PANGO_SCALE;
}

PangoLayout* EditorGutter::AliasedLayout() {
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(view_), nullptr);
  cairo_font_options_t* options = AliasedFontOptions();
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout);
  return layout;
}

void EditorGutter::DrawLine(cairo_t* cr, PangoLayout* layout, int line, int y, int height,
                            double baseline) {
  const int middle = static_cast<int>(baseline) - mark_rise_;
  const int bar_x = kMarksWidth + numbers_width_;
  const int fold_x = bar_x + kChangeBarWidth + kSeparatorWidth;

  const std::string number = std::to_string(line + 1);
  pango_layout_set_text(layout, number.c_str(), -1);
  int text_width = 0, text_height = 0;
  pango_layout_get_pixel_size(layout, &text_width, &text_height);
  SetColor(cr, Color{0x000000});
  cairo_move_to(cr, bar_x - 2 - text_width,
                baseline - static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE);
  pango_cairo_show_layout(cr, layout);

  switch (source_.change(line)) {
    case LineChange::Modified:
      Fill(cr, kModified, bar_x, y, kChangeBarWidth, height);
      break;
    case LineChange::Saved:
      Fill(cr, clGreen, bar_x, y, kChangeBarWidth, height);
      break;
    case LineChange::Unchanged:
      break;
  }

  const LineCheck check = source_.check ? source_.check(line) : LineCheck::NoMark;
  if (check != LineCheck::NoMark) DrawCheck(cr, check, middle);

  if (std::optional<int> bookmark = source_.bookmark(line)) {
    // Beside a check mark the bookmark keeps the column's right half.
    const bool beside = check != LineCheck::NoMark;
    const int box = std::min(height - 2, beside ? 11 : 16);
    const double box_x = beside ? kMarksWidth - box - 1 : 4;
    PangoFontDescription* small = nullptr;
    if (beside) {
      small = pango_font_description_copy(
          pango_context_get_font_description(pango_layout_get_context(layout)));
      pango_font_description_set_absolute_size(small, 9 * PANGO_SCALE);
      pango_layout_set_font_description(layout, small);
    }
    const double box_y = middle - box / 2;
    Fill(cr, kBookmarkFill, box_x, box_y, box, box);
    SetColor(cr, clActiveCaption);
    cairo_rectangle(cr, box_x + 0.5, box_y + 0.5, box - 1, box - 1);
    cairo_stroke(cr);
    pango_layout_set_text(layout, std::to_string(*bookmark).c_str(), -1);
    pango_layout_get_pixel_size(layout, &text_width, &text_height);
    cairo_move_to(cr, box_x + (box - text_width) / 2, box_y + (box - text_height) / 2);
    pango_cairo_show_layout(cr, layout);
    if (small) {
      pango_layout_set_font_description(layout, nullptr);
      pango_font_description_free(small);
    }
  }

  FoldMark fold = source_.fold(line);
  if (fold != FoldMark::None) {
    const double size = 8;
    const double box_x = fold_x + (kFoldingWidth - size) / 2 - 0.5;
    const double box_y = middle - size / 2 + 0.5;
    Fill(cr, clWhite, box_x, box_y, size, size);
    SetColor(cr, clGray);
    cairo_rectangle(cr, box_x, box_y, size, size);
    cairo_move_to(cr, box_x + 2, box_y + size / 2);
    cairo_line_to(cr, box_x + size - 2, box_y + size / 2);
    if (fold == FoldMark::Folded) {
      cairo_move_to(cr, box_x + size / 2, box_y + 2);
      cairo_line_to(cr, box_x + size / 2, box_y + size - 2);
    }
    cairo_stroke(cr);
  }
}

void EditorGutter::DrawCheck(cairo_t* cr, LineCheck check, int middle) {
  const double top = middle - kCheckSize / 2;
  const double left = kCheckX;
  const double right = kCheckX + kCheckSize;
  const double bottom = top + kCheckSize;
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  switch (check) {
    case LineCheck::Right:
      SetColor(cr, kRight);
      cairo_set_line_width(cr, 2.2);
      cairo_move_to(cr, left, top + kCheckSize * 0.55);
      cairo_line_to(cr, left + kCheckSize * 0.4, bottom);
      cairo_line_to(cr, right, top);
      cairo_stroke(cr);
      break;
    case LineCheck::Wrong:
      SetColor(cr, kWrong);
      cairo_set_line_width(cr, 2.2);
      cairo_move_to(cr, left + 1, top + 1);
      cairo_line_to(cr, right - 1, bottom - 1);
      cairo_move_to(cr, right - 1, top + 1);
      cairo_line_to(cr, left + 1, bottom - 1);
      cairo_stroke(cr);
      break;
    case LineCheck::SyntaxError:
      // A red disc with a white bar, as a stop sign.
      SetColor(cr, kWrong);
      cairo_arc(cr, left + kCheckSize / 2, top + kCheckSize / 2, kCheckSize / 2 + 0.5, 0, 2 * G_PI);
      cairo_fill(cr);
      SetColor(cr, clWhite);
      cairo_set_line_width(cr, 2);
      cairo_move_to(cr, left + 2.5, top + kCheckSize / 2);
      cairo_line_to(cr, right - 2.5, top + kCheckSize / 2);
      cairo_stroke(cr);
      break;
    case LineCheck::NoMark:
      break;
  }
  cairo_restore(cr);
}

gboolean EditorGutter::ButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  return RunGuarded("button press in the editor's gutter", gboolean{FALSE}, [&]() -> gboolean {
    auto* gutter = static_cast<EditorGutter*>(self);
    if (event->window != gtk_text_view_get_window(gutter->view_, GTK_TEXT_WINDOW_LEFT))
      return FALSE;
    if (event->type != GDK_BUTTON_PRESS || event->button != 1) return TRUE;
    const int fold_x = kMarksWidth + gutter->numbers_width_ + kChangeBarWidth + kSeparatorWidth;
    if (event->x < fold_x) return TRUE;
    int y = 0;
    gtk_text_view_window_to_buffer_coords(gutter->view_, GTK_TEXT_WINDOW_LEFT, 0,
                                          static_cast<int>(event->y), nullptr, &y);
    GtkTextIter iter;
    gtk_text_view_get_line_at_y(gutter->view_, &iter, y, nullptr);
    gutter->source_.fold_clicked(gtk_text_iter_get_line(&iter));
    return TRUE;
  });
}

}  // namespace tavuno
