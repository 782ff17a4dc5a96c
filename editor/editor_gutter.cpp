#include "editor/editor_gutter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/callback_guard.h"
#include "widgets/widget_style.h"

namespace tavuno {
namespace {

// Left to right, as the design orders the columns; GtkSourceView puts its
// line numbers at -30.
constexpr int kMarksPosition = -40;
constexpr int kChangeBarPosition = -20;
constexpr int kFoldsPosition = -10;
// The numbers end two pixels before the change bar, and start as far into
// their column.
constexpr int kNumbersPadding = 2;

// Counts decimal digits by dividing: 120, 12, 1 gives 3. Zero counts as one digit.
int Digits(int number) {
  int digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

EditorGutter::EditorGutter(GtkSourceView* view, GutterSource source)
    : view_(view),
      source_(std::move(source)),
      place_(GTK_TEXT_VIEW(view), source_.text),
      marks_(source_, place_),
      change_bar_(source_),
      folds_(source_, place_) {
  // Held, as the columns are, so that a view destroyed first leaves none of
  // them behind for this to let go of.
  gutter_ =
      GTK_SOURCE_GUTTER(g_object_ref(gtk_source_view_get_gutter(view_, GTK_TEXT_WINDOW_LEFT)));
  gtk_source_view_set_show_line_numbers(view_, TRUE);
  // Alone in the gutter so far, it is found anywhere in it.
  numbers_ = GTK_SOURCE_GUTTER_RENDERER(
      g_object_ref(gtk_source_gutter_get_renderer_at_pos(gutter_, 5, 0)));
  g_object_set(numbers_, "xpad", kNumbersPadding, "xalign", 1.0, "yalign", 0.0, nullptr);
  g_signal_connect(numbers_, "notify::size", G_CALLBACK(NumbersSizeChanged), this);
  g_signal_connect_after(numbers_, "query-data", G_CALLBACK(NumbersQueried), this);
  g_signal_connect(numbers_, "activate", G_CALLBACK(NumbersActivated), this);
  g_signal_connect(numbers_, "query-tooltip", G_CALLBACK(NumbersTooltip), this);
  columns_ = {NewGutterColumnRenderer(marks_, kMarksWidth),
              NewGutterColumnRenderer(change_bar_, kChangeBarWidth),
              NewGutterColumnRenderer(folds_, GutterFoldColumn::kWidth)};
  const int positions[] = {kMarksPosition, kChangeBarPosition, kFoldsPosition};
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    g_object_ref_sink(columns_[i]);
    gtk_source_gutter_insert(gutter_, columns_[i], positions[i]);
  }
  background_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(view_)),
                                 GTK_STYLE_PROVIDER(background_),
                                 GTK_STYLE_PROVIDER_PRIORITY_USER + 10);
  numbers_width_ = 0;
  UpdateWidth();
}

EditorGutter::~EditorGutter() {
  g_signal_handlers_disconnect_by_data(numbers_, this);
  g_object_unref(numbers_);
  // The view may outlive the editor: its gutter must not call columns that
  // are gone.
  for (GtkSourceGutterRenderer* column : columns_) {
    gtk_source_gutter_remove(gutter_, column);
    g_object_unref(column);
  }
  g_object_unref(gutter_);
  gtk_style_context_remove_provider(gtk_widget_get_style_context(GTK_WIDGET(view_)),
                                    GTK_STYLE_PROVIDER(background_));
  g_object_unref(background_);
}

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
  if (wanted != numbers_width_) {
    numbers_width_ = wanted;
    PaintBackground();
  }
  gtk_source_gutter_renderer_set_size(numbers_, numbers_width_ - 2 * kNumbersPadding);
}

void EditorGutter::QueueDraw() { gtk_source_gutter_queue_draw(gutter_); }

void EditorGutter::PaintBackground() {
  // The columns draw only their lines; the gutter's background goes down
  // to its end, under the last line too: the face colour, the separator's
  // grey line, white from there. The numbers are black on it.
  const int separator = kMarksWidth + numbers_width_ + kChangeBarWidth;
  const std::string face = CssColor(clBtnFace);
  const std::string line = CssColor(clGray);
  const std::string css =
      "textview border.left { color: " + CssColor(Color{0x000000}) + "; background-color: " + face +
      "; background-image: linear-gradient(to right, " + face + " " + std::to_string(separator) +
      "px, " + line + " " + std::to_string(separator) + "px, " + line + " " +
      std::to_string(separator + 1) + "px, " + CssColor(clWhite) + " " +
      std::to_string(separator + 1) + "px); }";
  gtk_css_provider_load_from_data(background_, css.c_str(), -1, nullptr);
}

void EditorGutter::NumbersSizeChanged(GObject*, GParamSpec*, gpointer self) {
  RunGuarded("line numbers resized", [&] {
    // GtkSourceView sizes them for bold digits and its own padding, when the
    // count of digits or the font changes.
    static_cast<EditorGutter*>(self)->UpdateWidth();
  });
}

void EditorGutter::NumbersQueried(GtkSourceGutterRenderer* numbers, GtkTextIter* start,
                                  GtkTextIter*, GtkSourceGutterRendererState, gpointer self) {
  RunGuarded("line number queried",
             [&] { static_cast<EditorGutter*>(self)->ShowNumber(numbers, *start); });
}

// GtkSourceView bolds the caret's line; the design has no current line.
// The digits stand on the line's own baseline, which GtkSourceView would
// centre in a line made taller by Chinese.
void EditorGutter::ShowNumber(GtkSourceGutterRenderer* numbers, const GtkTextIter& start) {
  const int line = gtk_text_iter_get_line(&start);
  char number[16];
  const int length = std::snprintf(number, sizeof number, "%d", line + 1);
  gtk_source_gutter_renderer_text_set_text(GTK_SOURCE_GUTTER_RENDERER_TEXT(numbers), number,
                                           length);
  int top = 0, height = 0;
  gtk_text_view_get_line_yrange(GTK_TEXT_VIEW(view_), &start, &top, &height);
  const int room = height - place_.DigitsHeight();
  const long below = std::lround(place_.DigitTop(line));
  // GtkSourceView puts the digits `room` times the alignment down, cut to
  // whole pixels.
  const float yalign =
      room > 0 && below > 0 ? std::min(1.0F, (static_cast<float>(below) + 0.5F) / room) : 0.0F;
  float xalign = 0, old_yalign = 0;
  gtk_source_gutter_renderer_get_alignment(numbers, &xalign, &old_yalign);
  if (yalign != old_yalign) gtk_source_gutter_renderer_set_alignment(numbers, xalign, yalign);
}

gboolean EditorGutter::NumbersTooltip(GtkSourceGutterRenderer*, GtkTextIter* iter, GdkRectangle*,
                                      gint, gint, GtkTooltip* tooltip, gpointer self) {
  return RunGuarded("tooltip of a line number", gboolean{FALSE}, [&]() -> gboolean {
    const std::string hint =
        static_cast<EditorGutter*>(self)->source_.mark_hint(gtk_text_iter_get_line(iter));
    if (hint.empty()) return FALSE;
    gtk_tooltip_set_text(tooltip, hint.c_str());
    return TRUE;
  });
}

void EditorGutter::NumbersActivated(GtkSourceGutterRenderer* numbers, GtkTextIter*, GdkRectangle*,
                                    GdkEvent*, gpointer) {
  // A click on a number selects its line in GtkSourceView; the design's
  // gutter takes no click but on a fold.
  g_signal_stop_emission_by_name(numbers, "activate");
}

}  // namespace tavuno
