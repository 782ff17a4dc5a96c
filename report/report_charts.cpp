/*
 * Draws the report's two charts as SVG text. Each chart function works out its geometry, then
 * passes a drawing callback to DrawSvg, which sets up the Cairo surface, paints a white ground,
 * runs the callback and returns the bytes Cairo streamed into a string. Both charts write text
 * through Label, which uses whatever colour is current, so the order of colour changes and drawing
 * calls matters.
 */
#include "report/report_charts.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tavuno {
namespace {

constexpr double kWidth = 680;
constexpr char kFont[] = "Noto Sans CJK SC 9";

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string DrawSvg(double height, const std::function<void(cairo_t*)>& draw) {
  std::string svg;
  cairo_surface_t* surface =
      cairo_svg_surface_create_for_stream(AppendToString, &svg, kWidth, height);
  cairo_t* cairo = cairo_create(surface);
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  draw(cairo);
  cairo_destroy(cairo);
  // Finishing the surface makes Cairo write out the rest of the document through AppendToString,
  // so it must come before svg is returned.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return svg;
}

enum class Align { kLeft, kRight, kCenter };

// Draws `text` with its vertical middle at y; gives its width.
double Label(cairo_t* cairo, const std::string& text, double x, double y, Align align,
             double max_width = 0) {
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  PangoFontDescription* font = pango_font_description_from_string(kFont);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  if (max_width > 0) {
    // Pango shortens text with an ellipsis only once a width is set, and it counts in units of
    // 1/PANGO_SCALE, hence the factor. With max_width 0 the text keeps its full length.
    pango_layout_set_width(layout, static_cast<int>(max_width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  const double left = align == Align::kLeft    ? x
                      : align == Align::kRight ? x - width
                                               : x - width / 2.0;
  cairo_move_to(cairo, left, y - height / 2.0);
  pango_cairo_show_layout(cairo, layout);
  g_object_unref(layout);
  return width;
}

}  // namespace

std::string PassShareChart(const std::vector<ExerciseSummary>& exercises) {
  constexpr double kTop = 28, kRow = 22, kLabels = 200, kRight = 50;
  // An empty list still gets the height of one row: 28 + 22 + 10 = 60. Three exercises give 104.
  const double height = kTop + kRow * std::max<std::size_t>(exercises.size(), 1) + 10;
  return DrawSvg(height, [&](cairo_t* cairo) {
    const double bar_width = kWidth - kLabels - kRight;
    cairo_set_source_rgb(cairo, 0.2, 0.2, 0.2);
    for (int percent = 0; percent <= 100; percent += 25) {
      const double x = kLabels + bar_width * percent / 100;
      Label(cairo, std::to_string(percent) + "%", x, kTop / 2, Align::kCenter);
      cairo_set_source_rgb(cairo, 0.85, 0.85, 0.85);
      cairo_move_to(cairo, x + 0.5, kTop - 4);
      cairo_line_to(cairo, x + 0.5, height - 10);
      cairo_set_line_width(cairo, 1);
      cairo_stroke(cairo);
      // Back to dark grey, as the next turn's Label would otherwise be drawn in the pale grid
      // colour.
      cairo_set_source_rgb(cairo, 0.2, 0.2, 0.2);
    }
    double y = kTop;
    for (const ExerciseSummary& exercise : exercises) {
      // When nobody tried the exercise the share is 0, which avoids dividing by zero. With 7 of 8
      // passed it is 0.875: the bar is 430 * 0.875 = 376.25 wide and its label reads 88%.
      const double share =
          exercise.pupils_tried ? double(exercise.pupils_passed) / exercise.pupils_tried : 0;
      cairo_set_source_rgb(cairo, 0.2, 0.2, 0.2);
      // The right edge is at 192 and the width at most 188, so a long title stops 4 units inside
      // the image.
      Label(cairo, exercise.title, kLabels - 8, y + kRow / 2, Align::kRight, kLabels - 12);
      cairo_set_source_rgb(cairo, 0.18, 0.55, 0.34);
      cairo_rectangle(cairo, kLabels, y + 4, bar_width * share, kRow - 8);
      cairo_fill(cairo);
      cairo_set_source_rgb(cairo, 0.2, 0.2, 0.2);
      Label(cairo, std::to_string(static_cast<int>(std::lround(share * 100))) + "%",
            kLabels + bar_width * share + 4, y + kRow / 2, Align::kLeft);
      y += kRow;
    }
  });
}

std::string ChecksPerDayChart(const std::vector<std::pair<std::string, long>>& checks_per_day) {
  constexpr double kHeight = 260, kLeft = 70, kRight = 40, kTop = 16, kBottom = 40;
  return DrawSvg(kHeight, [&](cairo_t* cairo) {
    // Starting at 1 keeps top above zero, so y_of never divides by zero, even with no checks.
    long most = 1;
    for (const auto& day : checks_per_day) most = std::max(most, day.second);
    // Four steps of 1, 2 or 5 times a power of ten, so the scale reads in
    // round numbers.
    long step = 1;
    // Steps are tried in rising order and the first whose fourfold reaches most wins. For 37, the
    // steps 1, 2 and 5 reach only 4, 8 and 20, then 10 reaches 40; for 50 the step is 20 and top
    // is 80.
    for (long power = 1;; power *= 10) {
      if (power * 4 >= most) {
        step = power;
        break;
      }
      if (power * 2 * 4 >= most) {
        step = power * 2;
        break;
      }
      if (power * 5 * 4 >= most) {
        step = power * 5;
        break;
      }
    }
    const long top = step * 4;
    const double plot_width = kWidth - kLeft - kRight;
    const double plot_height = kHeight - kTop - kBottom;
    const auto y_of = [&](double value) { return kTop + plot_height * (1 - value / top); };
    cairo_set_line_width(cairo, 1);
    for (long value = 0; value <= top; value += step) {
      cairo_set_source_rgb(cairo, 0.85, 0.85, 0.85);
      cairo_move_to(cairo, kLeft - 10, std::floor(y_of(value)) + 0.5);
      cairo_line_to(cairo, kWidth - kRight + 10, std::floor(y_of(value)) + 0.5);
      cairo_stroke(cairo);
      cairo_set_source_rgb(cairo, 0.2, 0.2, 0.2);
      Label(cairo, std::to_string(value), kLeft - 16, y_of(value), Align::kRight);
    }
    const std::size_t count = checks_per_day.size();
    const auto x_of = [&](std::size_t index) {
      // Points are spaced evenly by position in the list, not by date. A single day goes in the
      // middle, at 355, because count - 1 would be zero.
      return count < 2 ? kLeft + plot_width / 2 : kLeft + plot_width * index / (count - 1);
    };
    // Every day is labelled while the labels fit; otherwise every n-th.
    const std::size_t label_every =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(count * 60 / plot_width)));
    // Each label is allowed 60 units: 20 days would need 1200 of the 570 available, about 2.1
    // times too much, so every third day is labelled.
    for (std::size_t i = 0; i < count; i += label_every) {
      // Month and day keep the labels short; the page says when it was made.
      Label(cairo, checks_per_day[i].first.substr(5), x_of(i), kHeight - kBottom + 14,
            Align::kCenter);
    }
    cairo_set_source_rgb(cairo, 0.16, 0.38, 0.72);
    cairo_set_line_width(cairo, 2);
    for (std::size_t i = 0; i < count; ++i) {
      const double x = x_of(i), y = y_of(checks_per_day[i].second);
      if (i == 0) {
        cairo_move_to(cairo, x, y);
      } else {
        cairo_line_to(cairo, x, y);
      }
    }
    cairo_stroke(cairo);
    for (std::size_t i = 0; i < count; ++i) {
      // Stroking or filling clears the path, so each arc begins with no current point and no line
      // joins it to the one before.
      cairo_arc(cairo, x_of(i), y_of(checks_per_day[i].second), 3, 0, 2 * M_PI);
      cairo_fill(cairo);
    }
  });
}

}  // namespace tavuno
