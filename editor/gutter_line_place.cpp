#include "editor/gutter_line_place.h"

#include <string_view>

#include "editor/editor_font.h"

namespace tavuno {
namespace {

// Enough of a line to find its baseline; a longer line is not laid out whole
// at every draw.
constexpr std::size_t kMeasuredBytes = 2000;

bool IsAscii(std::string_view text) {
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

PangoLayout* AliasedLayout(GtkTextView* view) {
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(view), nullptr);
  cairo_font_options_t* options = AliasedFontOptions();
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout);
  return layout;
}

}  // namespace

GutterLinePlace::GutterLinePlace(GtkTextView* view, std::function<std::string(int line)> text)
    : view_(view), text_(std::move(text)) {}

GutterLinePlace::~GutterLinePlace() {
  if (layout_) g_object_unref(layout_);
  if (line_layout_) g_object_unref(line_layout_);
}

void GutterLinePlace::Begin() {
  if (layout_) g_object_unref(layout_);
  if (line_layout_) g_object_unref(line_layout_);
  layout_ = AliasedLayout(view_);
  line_layout_ = AliasedLayout(view_);
  pango_layout_set_text(layout_, "0", -1);
  number_baseline_ = static_cast<double>(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout_, &ink, &logical);
  digits_height_ = logical.height;
  mark_rise_ = static_cast<int>(number_baseline_) - (ink.y + ink.height / 2);
  ascii_digit_top_ = MeasureDigitTop(std::string());
  measured_line_ = -1;
}

double GutterLinePlace::DigitTop(int line) {
  if (!layout_) Begin();
  if (line == measured_line_) return measured_top_;
  const std::string text = text_(line);
  // ASCII takes the editor's own face alone, so such a line puts its digits
  // where a lone digit stands; only the others are laid out.
  measured_top_ = IsAscii(text) ? ascii_digit_top_ : MeasureDigitTop(text);
  measured_line_ = line;
  return measured_top_;
}

int GutterLinePlace::MarksMiddle(int line, int top) {
  const double baseline = top + DigitTop(line) + number_baseline_;
  return static_cast<int>(baseline) - mark_rise_;
}

// Pango's baseline of a line is rounded to whole pixels; its glyphs are not.
// So the line is laid out with a digit after it, and the digit's place in it
// is where the line's text puts a digit.
double GutterLinePlace::MeasureDigitTop(std::string text) {
  std::size_t cut = std::min(text.size(), kMeasuredBytes);
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  text.resize(cut);
  text += '0';
  pango_layout_set_text(line_layout_, text.data(), static_cast<int>(text.size()));
  PangoLayoutIter* iter = pango_layout_get_iter(line_layout_);
  PangoRectangle digit;
  do {
    pango_layout_iter_get_run_extents(iter, nullptr, &digit);
  } while (pango_layout_iter_next_run(iter) && pango_layout_iter_get_run(iter));
  pango_layout_iter_free(iter);
  return static_cast<double>(digit.y) / PANGO_SCALE;
}

}  // namespace tavuno
