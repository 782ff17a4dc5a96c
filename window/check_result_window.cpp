/*
 * Shows the outcome of a check: a headline and detail, a button that leads to the failing line,
 * the drawings side by side with a legend, and the printed output in one or two columns. The
 * constructor builds all the widgets once. Each Show refills them, makes everything visible and
 * then hides the parts that the result does not need, so visibility is part of the window's state,
 * and the query methods read their answers back from the widgets. Closing the window merely hides
 * it, ready for the next Show.
 */
#include "window/check_result_window.h"

#include <gdk/gdkkeysyms.h>

#include "base/display_text.h"
#include "check/drawing_compare.h"
#include "check/drawing_fit.h"
#include "check/output_compare.h"
#include "widgets/gtk_theme.h"
#include "widgets/widget_style.h"

namespace tavuno {
namespace {

constexpr char kMissingLine[] = "（没有这一行）";
constexpr char kOutputCut[] = "……（输出太多，后面的没有保留）";
constexpr char kDrewNothing[] = "你的程序没有画出任何东西。";
constexpr char kLegendMarked[] = "黑黄虚线标出的，是和参考图不一样的地方";
// Once both pictures carry marks, each line says which picture it is about.
constexpr char kLegendMarkedMine[] = "你的图上黑黄虚线标出的，是和参考图不一样的地方";
constexpr char kLegendMissing[] = "参考图上黑黄虚线标出的，是你的图里没有的";
constexpr char kLegendScale[] = "两张图按同样的比例画，可以直接比大小";

// Looks at the label's own visible flag, not at its parents'; callers whose label sits in a hidden
// row or box must check that too.
std::string LabelText(GtkWidget* label) {
  return gtk_widget_get_visible(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

GtkWidget* TextView() {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
  StyleWidgetFont(view, "DejaVu Sans Mono, Noto Sans CJK SC, Monospace 11");
  // FillView and MarkedLine find these two tags by name, so a view passed to them has to come from
  // here.
  gtk_text_buffer_create_tag(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "marked", "background",
                             "#ffd54f", "weight", PANGO_WEIGHT_BOLD, nullptr);
  gtk_text_buffer_create_tag(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "heading", "foreground",
                             "#555555", nullptr);
  return view;
}

GtkWidget* Scrolled(GtkWidget* view) {
  GtkWidget* scrolled = NewDesignScrolledWindow(GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  return scrolled;
}

GtkWidget* Heading(const char* text) {
  GtkWidget* label = gtk_label_new(nullptr);
  // The escaping keeps a character such as < or & in the text from being read as markup.
  gchar* markup = g_markup_printf_escaped("<b>%s</b>", text);
  gtk_label_set_markup(GTK_LABEL(label), markup);
  g_free(markup);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0.5);
  return label;
}

// Splits at line feeds; a final one ends the last line and does not open an empty one. "a\n\nb\n"
// gives "a", "" and "b", and empty output gives no lines at all. RunsColumn relies on this count
// for its line numbers.
std::vector<std::string> OutputLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(output.substr(start));
      break;
    }
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Puts the column into the view, headings grey and the marked line marked.
// A program may print any bytes; the view takes only UTF-8.
void FillView(GtkWidget* view, const ColumnText& column) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  const std::string shown = DisplayText(column.text);
  gtk_text_buffer_set_text(buffer, shown.c_str(), static_cast<gint>(shown.size()));
  GtkTextIter start;
  GtkTextIter end;
  const int lines = gtk_text_buffer_get_line_count(buffer);
  for (int line = 0; line < lines; ++line) {
    gtk_text_buffer_get_iter_at_line(buffer, &start, line);
    end = start;
    // On an empty line this runs on to the end of the next one. The text then begins with a line
    // feed, so it cannot match the heading prefix below.
    gtk_text_iter_forward_to_line_end(&end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    if (g_str_has_prefix(text, "—— "))
      gtk_text_buffer_apply_tag_by_name(buffer, "heading", &start, &end);
    g_free(text);
  }
  if (column.marked_line) {
    gtk_text_buffer_get_iter_at_line(buffer, &start, *column.marked_line);
    end = start;
    // Takes in the line feed as well, so that an empty line still has something to carry the tag,
    // and MarkedLine can find it.
    gtk_text_iter_forward_line(&end);
    gtk_text_buffer_apply_tag_by_name(buffer, "marked", &start, &end);
    GtkTextMark* mark = gtk_text_buffer_create_mark(buffer, nullptr, &start, TRUE);
    // Scrolling to a mark, unlike scrolling to an iterator, still works when GTK has yet to
    // compute the line heights of the new text. The line is placed about a third of the way down.
    gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(view), mark, 0.1, TRUE, 0, 0.3);
  }
}

std::optional<int> MarkedLine(GtkWidget* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextTag* tag = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), "marked");
  GtkTextIter iter;
  gtk_text_buffer_get_start_iter(buffer, &iter);
  if (gtk_text_iter_has_tag(&iter, tag) || gtk_text_iter_forward_to_tag_toggle(&iter, tag))
    return gtk_text_iter_get_line(&iter);
  return std::nullopt;
}

std::string ViewText(GtkWidget* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  std::string copy = text;
  g_free(text);
  return copy;
}

const char* HeadlineColour(const Verdict& verdict) {
  // Without a reference there is nothing to compare with, but an error in the pupil's own run
  // still counts as one and turns the headline red.
  const VerdictKind kind = verdict.kind == VerdictKind::kNoReference && verdict.error
                               ? VerdictKind::kPupilError
                               : verdict.kind;
  switch (kind) {
    case VerdictKind::kSame:
      return "#008000";
    case VerdictKind::kNoReference:
      return "#000000";
    // Nothing the pupil did wrong.
    case VerdictKind::kReferenceUnusable:
      return "#b35900";
    default:
      return "#cc0000";
  }
}

// The run of a side that stands for `run`: a single run stands for all.
const RunOutcome* RunShown(const std::vector<RunOutcome>& runs, std::size_t run) {
  if (runs.size() == 1) return &runs.front();
  // Null when that side has no such run, which includes a side with no runs at all.
  return run < runs.size() ? &runs[run] : nullptr;
}

gboolean OnSampleDraw(GtkWidget* widget, cairo_t* cairo, gpointer) {
  // Leaves 4 pixels free on either side: a sample 40 wide and 16 high passes 4, 8 and 32.
  PaintDifferenceSample(cairo, 4, gtk_widget_get_allocated_height(widget) / 2.0,
                        gtk_widget_get_allocated_width(widget) - 8);
  return TRUE;
}

// The mark as it looks in the pictures, and what it means.
GtkWidget* LegendMarkRow(GtkWidget* text) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* sample = gtk_drawing_area_new();
  gtk_widget_set_size_request(sample, 40, 16);
  g_signal_connect(sample, "draw", G_CALLBACK(OnSampleDraw), nullptr);
  gtk_box_pack_start(GTK_BOX(row), sample, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), text, FALSE, FALSE, 0);
  return row;
}

}  // namespace

ColumnText RunsColumn(const std::vector<RunOutcome>& runs,
                      const std::optional<LinePosition>& mark) {
  ColumnText column;
  int line = 0;
  // A single run stands for every run the other column has.
  const bool single = runs.size() == 1;
  for (std::size_t run = 0; run < runs.size(); ++run) {
    column.text += single ? std::string("—— 运行结果 ——\n")
                          : "—— 第 " + std::to_string(run + 1) + " 次运行 ——\n";
    ++line;
    const std::vector<std::string> lines = OutputLines(runs[run].output);
    for (const std::string& text : lines) column.text += text + "\n";
    // With a single run the mark belongs here whatever run it names, as it may name a later run of
    // the other side.
    const bool marked_here = mark && (single || mark->run == run);
    // Has to be computed while `line` still points at the first output line of this run.
    if (marked_here) column.marked_line = line + static_cast<int>(mark->line);
    if (marked_here && mark->line >= lines.size()) {
      // The other program printed more: the missing line is shown as such.
      for (std::size_t gap = lines.size(); gap < mark->line; ++gap) column.text += "\n";
      column.text += std::string(kMissingLine) + "\n";
      line += static_cast<int>(mark->line - lines.size()) + 1;
    }
    line += static_cast<int>(lines.size());
    if (runs[run].output_cut) {
      column.text += std::string(kOutputCut) + "\n";
      ++line;
    }
  }
  return column;
}

// Builds the widget tree from top to bottom: headline, detail, button, drawings, note, legend and
// output columns. Parts that Show changes or hides are kept in members, the rest in locals. The
// window is not shown here.
CheckResultWindow::CheckResultWindow(GtkWindow* parent) {
  LoadGtkOwnTheme();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The window object holds a reference of its own, so window_ stays a valid pointer until the
  // destructor gives it up.
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), "检查结果");
  gtk_window_set_transient_for(GTK_WINDOW(window_), parent);
  // The main window stays usable while the result is open.
  gtk_window_set_modal(GTK_WINDOW(window_), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window_), 820, 700);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_container_set_border_width(GTK_CONTAINER(window_), 12);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_add(GTK_CONTAINER(window_), box);
  headline_ = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(headline_), 0);
  gtk_label_set_yalign(GTK_LABEL(headline_), 0.5);
  gtk_label_set_line_wrap(GTK_LABEL(headline_), TRUE);
  gtk_widget_set_size_request(headline_, 790, -1);
  gtk_box_pack_start(GTK_BOX(box), headline_, FALSE, FALSE, 0);
  detail_ = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(detail_), 0);
  gtk_label_set_yalign(GTK_LABEL(detail_), 0.5);
  gtk_label_set_line_wrap(GTK_LABEL(detail_), TRUE);
  // A wrapped label is only as wide as this asks; the window's width reads
  // better than GTK's narrow default.
  gtk_widget_set_size_request(detail_, 790, -1);
  StyleWidgetFont(detail_, "Noto Sans CJK SC, Sans 12");
  gtk_box_pack_start(GTK_BOX(box), detail_, FALSE, FALSE, 0);

  goto_button_ = gtk_button_new_with_label("");
  GtkWidget* goto_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(goto_row), goto_button_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), goto_row, FALSE, FALSE, 0);
  g_signal_connect(goto_button_, "clicked", G_CALLBACK(OnGotoClicked), this);

  drawings_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  // Equal shares for the two pictures; when Show hides the reference's box, the pupil's picture
  // gets the whole row.
  gtk_box_set_homogeneous(GTK_BOX(drawings_), TRUE);
  // The link is made in both directions, so that each picture takes the other into account when it
  // picks its scale.
  pupil_drawing_.ShareScaleWith(reference_drawing_);
  reference_drawing_.ShareScaleWith(pupil_drawing_);
  GtkWidget* pupil_drawing_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(pupil_drawing_box), Heading("你的图"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pupil_drawing_box), pupil_drawing_.Widget(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(drawings_), pupil_drawing_box, TRUE, TRUE, 0);
  reference_drawing_box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(reference_drawing_box_), Heading("参考图"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(reference_drawing_box_), reference_drawing_.Widget(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(drawings_), reference_drawing_box_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), drawings_, FALSE, FALSE, 0);
  // Below both pictures, so that they keep one size and so one scale.
  drawing_note_ = gtk_label_new(kDrewNothing);
  gtk_label_set_xalign(GTK_LABEL(drawing_note_), 0);
  gtk_label_set_yalign(GTK_LABEL(drawing_note_), 0.5);
  gtk_box_pack_start(GTK_BOX(box), drawing_note_, FALSE, FALSE, 0);

  legend_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  // Kept in a member because Show switches its wording; the text for missing items never changes.
  legend_marked_text_ = gtk_label_new(kLegendMarked);
  legend_marked_ = LegendMarkRow(legend_marked_text_);
  gtk_box_pack_start(GTK_BOX(legend_), legend_marked_, FALSE, FALSE, 0);
  legend_missing_ = LegendMarkRow(gtk_label_new(kLegendMissing));
  gtk_box_pack_start(GTK_BOX(legend_), legend_missing_, FALSE, FALSE, 0);
  legend_scale_ = gtk_label_new(kLegendScale);
  gtk_label_set_xalign(GTK_LABEL(legend_scale_), 0);
  gtk_label_set_yalign(GTK_LABEL(legend_scale_), 0.5);
  gtk_box_pack_start(GTK_BOX(legend_), legend_scale_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), legend_, FALSE, FALSE, 0);

  GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_set_homogeneous(GTK_BOX(columns), TRUE);
  gtk_box_pack_start(GTK_BOX(box), columns, TRUE, TRUE, 0);
  GtkWidget* pupil_column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  pupil_heading_ = Heading("你的程序");
  pupil_view_ = TextView();
  gtk_box_pack_start(GTK_BOX(pupil_column), pupil_heading_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pupil_column), Scrolled(pupil_view_), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(columns), pupil_column, TRUE, TRUE, 0);
  // Show hides this column by itself, or both columns through its parent, so it must stay a direct
  // child of `columns`.
  reference_column_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  reference_heading_ = Heading("参考程序");
  reference_view_ = TextView();
  gtk_box_pack_start(GTK_BOX(reference_column_), reference_heading_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(reference_column_), Scrolled(reference_view_), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(columns), reference_column_, TRUE, TRUE, 0);

  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
}

// The handlers hold a bare pointer to this object, so they go before the widgets do. The button is
// a child of the window and has to be disconnected while it still exists. The reference taken in
// the constructor is released last.
CheckResultWindow::~CheckResultWindow() {
  g_signal_handlers_disconnect_by_data(goto_button_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

// Fills the window from `result` and brings it to the front. It works in a fixed order: texts
// first, then everything visible, then the parts without content hidden. The widgets are reused,
// so whatever an earlier result left in them has to be overwritten or hidden here.
void CheckResultWindow::Show(const CheckResult& result) {
  const Verdict& verdict = result.verdict;
  gchar* markup =
      g_markup_printf_escaped("<span size='xx-large' weight='bold' foreground='%s'>%s</span>",
                              HeadlineColour(verdict), VerdictHeadline(verdict).c_str());
  gtk_label_set_markup(GTK_LABEL(headline_), markup);
  g_free(markup);
  const std::string detail = DisplayText(VerdictDetail(verdict));
  gtk_label_set_text(GTK_LABEL(detail_), detail.c_str());
  if (detail.empty())
    gtk_widget_hide(detail_);
  else
    gtk_widget_show(detail_);

  // Undoes what an earlier Show hid, so hiding a part is effective only after this line; that is
  // why the empty detail is hidden again below. It starts at the window's child, so the window
  // itself appears only at the end, when it is complete.
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window_)));
  if (detail.empty()) gtk_widget_hide(detail_);
  // 0 stands for no line to go to; OnGotoClicked checks for it too.
  goto_line_ = verdict.error ? verdict.error->line : 0;
  if (goto_line_ > 0) {
    const std::string caption = "转到第 " + std::to_string(goto_line_) + " 行";
    gtk_button_set_label(GTK_BUTTON(goto_button_), caption.c_str());
  } else {
    gtk_widget_hide(goto_button_);
  }

  // The reference's own output shows too where it differs, and where it
  // failed, for the teacher.
  const bool two_columns =
      verdict.kind == VerdictKind::kDifferent || verdict.kind == VerdictKind::kReferenceUnusable;
  // Without a second column to compare with, no line is marked.
  const std::optional<LinePosition> mark = two_columns ? verdict.difference : std::nullopt;
  // Runs that printed nothing at all show no empty columns.
  bool outputs = false;
  for (const auto* runs : {&result.pupil, &result.reference}) {
    for (const RunOutcome& run : *runs) outputs = outputs || !run.output.empty();
  }
  FillView(pupil_view_, RunsColumn(result.pupil, mark));
  // Filled even when the column will be hidden: the empty text clears what the last result left
  // there, and ReferenceText and MarkedReferenceLine read this view.
  FillView(reference_view_, two_columns ? RunsColumn(result.reference, mark) : ColumnText{});
  // A lone column is headed as the output of the run; beside the reference it has to say whose
  // output it is.
  gchar* heading = g_markup_printf_escaped("<b>%s</b>", two_columns ? "你的程序" : "运行结果");
  gtk_label_set_markup(GTK_LABEL(pupil_heading_), heading);
  g_free(heading);
  if (!two_columns) gtk_widget_hide(reference_column_);
  // The parent is the row that holds both columns, so this hides the pupil's as well.
  if (!outputs) gtk_widget_hide(gtk_widget_get_parent(reference_column_));

  // The drawings of the run the verdict is about: where they differ, or the
  // first run when all agree.
  std::vector<CanvasItem> pupil_items;
  std::vector<CanvasItem> reference_items;
  if (const RunOutcome* shown = RunShown(result.pupil, verdict.run))
    pupil_items = AllCanvasItems(shown->drawing);
  if (const RunOutcome* shown = RunShown(result.reference, verdict.run))
    reference_items = AllCanvasItems(shown->drawing);
  // Taken before the pupil's items may be cleared below, so that a picture emptied there still
  // counts and its note stays on screen.
  const bool drew = !pupil_items.empty() || !reference_items.empty();
  std::set<std::size_t> marked;
  std::set<std::size_t> missing;
  // For any other verdict both sets stay empty, and the pictures carry no marks.
  if (verdict.kind == VerdictKind::kDifferent) {
    marked.insert(verdict.unmatched_items.begin(), verdict.unmatched_items.end());
    missing.insert(verdict.missing_items.begin(), verdict.missing_items.end());
  }
  // A picture of nothing would be the turtle's arrow alone, blown up or
  // lost in the corner: words say it better, and better than a reference
  // marked all over.
  const bool nothing = DrewNothing(pupil_items);
  if (nothing) {
    pupil_items.clear();
    // Once the pupil's picture counts as empty, the note takes the place of the marks on both
    // sides.
    marked.clear();
    missing.clear();
  }
  // Read before the sets are moved into the drawings, after which their content can no longer be
  // relied on.
  const bool any_marked = !marked.empty();
  const bool any_missing = !missing.empty();
  pupil_drawing_.Show(std::move(pupil_items), std::move(marked));
  reference_drawing_.Show(std::move(reference_items), std::move(missing));
  // The text of the note is fixed; only its visibility changes.
  if (!nothing) gtk_widget_hide(drawing_note_);
  gtk_label_set_text(GTK_LABEL(legend_marked_text_),
                     any_missing ? kLegendMarkedMine : kLegendMarked);
  if (!any_marked) gtk_widget_hide(legend_marked_);
  if (!any_missing) gtk_widget_hide(legend_missing_);
  if (!drew) {
    // The note and the legend are packed beside this box, not inside it, so each has to be hidden
    // by itself.
    gtk_widget_hide(drawings_);
    gtk_widget_hide(drawing_note_);
    gtk_widget_hide(legend_);
  }
  // With no reference run there is no second picture, and the remark about equal scale would have
  // nothing to refer to.
  if (result.reference.empty()) {
    gtk_widget_hide(reference_drawing_box_);
    gtk_widget_hide(legend_scale_);
  }
  // Here all three rows of the legend are hidden, and the empty box would still take up spacing.
  if (!any_marked && !any_missing && result.reference.empty()) gtk_widget_hide(legend_);
  // Shows the window if it was hidden, and otherwise raises the one already open.
  gtk_window_present(GTK_WINDOW(window_));
}

void CheckResultWindow::Hide() { gtk_widget_hide(window_); }

bool CheckResultWindow::Visible() const { return gtk_widget_get_visible(window_); }

std::string CheckResultWindow::Headline() const { return gtk_label_get_text(GTK_LABEL(headline_)); }

std::string CheckResultWindow::Detail() const {
  return gtk_widget_get_visible(detail_) ? gtk_label_get_text(GTK_LABEL(detail_)) : "";
}

std::string CheckResultWindow::PupilText() const { return ViewText(pupil_view_); }
std::string CheckResultWindow::ReferenceText() const { return ViewText(reference_view_); }
bool CheckResultWindow::ReferenceShown() const { return gtk_widget_get_visible(reference_column_); }
std::optional<int> CheckResultWindow::MarkedPupilLine() const { return MarkedLine(pupil_view_); }
// Counted from 0 in the text of the column, headings included, and not in the program's output.
std::optional<int> CheckResultWindow::MarkedReferenceLine() const {
  return MarkedLine(reference_view_);
}

// Decided by visibility because the button keeps an old caption while it is hidden.
std::optional<std::string> CheckResultWindow::GotoCaption() const {
  if (!gtk_widget_get_visible(goto_button_)) return std::nullopt;
  return std::string(gtk_button_get_label(GTK_BUTTON(goto_button_)));
}

bool CheckResultWindow::DrawingsShown() const { return gtk_widget_get_visible(drawings_); }

// The note counts only beside visible drawings, whatever its own flag says.
std::string CheckResultWindow::DrawingNote() const {
  return DrawingsShown() ? LabelText(drawing_note_) : "";
}

// Gives the visible legend texts from top to bottom, one to a line. The two mark rows are tested
// as rows, because a label inside a hidden row still reports itself visible.
std::string CheckResultWindow::Legend() const {
  if (!gtk_widget_get_visible(legend_)) return "";
  std::string legend;
  const std::string marked =
      gtk_widget_get_visible(legend_marked_) ? LabelText(legend_marked_text_) : "";
  const std::string missing = gtk_widget_get_visible(legend_missing_) ? kLegendMissing : "";
  for (const std::string& line : {marked, missing, LabelText(legend_scale_)}) {
    if (!line.empty()) legend += (legend.empty() ? "" : "\n") + line;
  }
  return legend;
}

// Takes the same path as a real click, through OnGotoClicked.
void CheckResultWindow::ClickGoto() { gtk_button_clicked(GTK_BUTTON(goto_button_)); }

gboolean CheckResultWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  static_cast<CheckResultWindow*>(self)->Hide();
  // Escape is used up here; other keys go on to GTK's own handling.
  return TRUE;
}

gboolean CheckResultWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<CheckResultWindow*>(self)->Hide();
  // TRUE stops GTK from destroying the window, whose widgets the next Show needs.
  return TRUE;
}

void CheckResultWindow::OnGotoClicked(GtkButton*, gpointer self) {
  auto* window = static_cast<CheckResultWindow*>(self);
  // A click can also be emitted in code while the button is hidden and there is no line to go to.
  if (window->goto_line_ <= 0) return;
  // It stays above the main window and would cover the line; the next
  // check brings it back.
  window->Hide();
  if (window->OnGotoLine) window->OnGotoLine(window->goto_line_);
}

}  // namespace tavuno
