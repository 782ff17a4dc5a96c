#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace tavuno {

// Where the gutter's digits and marks stand on a line: on the baseline of
// the line's own text, which a line with Chinese puts lower, since it takes a
// taller font than the digits.
class GutterLinePlace {
 public:
  // `text` gives the line as the view shows it.
  GutterLinePlace(GtkTextView* view, std::function<std::string(int line)> text);
  ~GutterLinePlace();
  GutterLinePlace(const GutterLinePlace&) = delete;
  GutterLinePlace& operator=(const GutterLinePlace&) = delete;

  // Before each draw: the font may have changed since the last.
  void Begin();
  // How far below the line's top the digits' layout stands.
  double DigitTop(int line);
  // The height of a layout of digits alone.
  int DigitsHeight() const { return digits_height_; }
  // The middle of the marks, in the gutter, for the line whose top is `top`.
  int MarksMiddle(int line, int top);
  // A layout in the view's font, drawn without anti-aliasing; owned by this.
  PangoLayout* Layout() const { return layout_; }

 private:
  double MeasureDigitTop(std::string text);

  GtkTextView* view_;
  std::function<std::string(int line)> text_;
  PangoLayout* layout_ = nullptr;
  PangoLayout* line_layout_ = nullptr;
  double number_baseline_ = 0;
  int digits_height_ = 0;
  // How far above a line's baseline the marks have their middle.
  int mark_rise_ = 5;
  double ascii_digit_top_ = 0;
  // The last line measured in this draw: every column asks of the same line
  // in turn.
  int measured_line_ = -1;
  double measured_top_ = 0;
};

}  // namespace tavuno
