#include "window/message_boxes.h"

#include <algorithm>
#include <cstdlib>

#include "base/display_text.h"
#include "base/path_runs.h"
#include "widgets/gtk_theme.h"
#include "widgets/work_area.h"

namespace tavuno {
namespace {

constexpr gint kResponseAbort = 1;

// Room for the window manager's frame, which is not known before the box
// shows.
constexpr int kFrameAllowance = 32;

// Where the box wraps its text. A run without spaces (a service's error, a
// long word) breaks between characters where no word break fits, with no
// hyphen added: what the pupil reads or types in is what was said. A path
// is not broken, unless `paths_whole` is false.
void SetBreaks(GtkLabel* label, bool paths_whole) {
  gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  if (paths_whole) {
    for (const auto& [begin, end] : PathRuns(gtk_label_get_text(label))) {
      PangoAttribute* unbroken = pango_attr_allow_breaks_new(FALSE);
      unbroken->start_index = static_cast<guint>(begin);
      unbroken->end_index = static_cast<guint>(end);
      pango_attr_list_insert(attributes, unbroken);
    }
  }
  gtk_label_set_attributes(label, attributes);
  pango_attr_list_unref(attributes);
}

// The work area of the monitor the box will show on: its parent's, or the
// pointer's for a box without one.
ScreenRect AreaForBox(GtkWindow* parent) {
  GdkScreen* screen = parent ? gtk_window_get_screen(parent) : gdk_screen_get_default();
  int x = 0;
  int y = 0;
  if (parent && gtk_widget_get_visible(GTK_WIDGET(parent))) {
    int width = 0;
    int height = 0;
    gtk_window_get_position(parent, &x, &y);
    gtk_window_get_size(parent, &width, &height);
    x += width / 2;
    y += height / 2;
  } else {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_screen_get_display(screen));
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
  }
  return WorkAreaAt(screen, x, y);
}

// GTK guesses the wrap width from the whole screen, which spans every
// monitor, and a path kept whole may be wider than the monitor: what still
// does not fit lets its paths break, then wraps narrower.
int NaturalWidth(GtkWidget* widget) {
  GtkRequisition natural;
  gtk_widget_get_preferred_size(widget, nullptr, &natural);
  return natural.width;
}

void KeepWithinWidth(GtkWidget* box, GtkLabel* label, int width) {
  if (NaturalWidth(box) <= width) return;
  SetBreaks(label, false);
  // A wrapping label is as wide as its widest line within its character
  // limit: the limit shrinks by what the box is too wide, in the width of
  // an average character, until the box fits.
  PangoContext* context = gtk_widget_get_pango_context(GTK_WIDGET(label));
  PangoFontMetrics* metrics = pango_context_get_metrics(
      context, pango_context_get_font_description(context), pango_context_get_language(context));
  const int character =
      std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics)));
  pango_font_metrics_unref(metrics);
  for (int tries = 0; tries < 8; ++tries) {
    const int excess = NaturalWidth(box) - width;
    if (excess <= 0) return;
    const int label_width = NaturalWidth(GTK_WIDGET(label));
    const int limit = std::max(1, (label_width - excess) / character - 1);
    gtk_label_set_max_width_chars(label, limit);
    gtk_label_set_width_chars(label, std::min(limit, gtk_label_get_width_chars(label)));
  }
}

const char* IconName(GtkMessageType type) {
  switch (type) {
    case GTK_MESSAGE_WARNING:
      return "dialog-warning";
    case GTK_MESSAGE_ERROR:
      return "dialog-error";
    default:
      return "dialog-information";
  }
}

// The box as GTK 2 laid it out, and as the pupils know it: the 48-pixel
// icon left of the text, the buttons at their own size at the right below,
// 5 pixels round the box, 12 between icon and text. GTK 3's message box
// has no icon and spreads its buttons over the whole width; its calls for
// the icon and the button row are deprecated but have no successor.
void LayOutAsDesigned(GtkMessageDialog* box, GtkMessageType type) {
  gtk_container_set_border_width(GTK_CONTAINER(box), 5);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(box));
  gtk_container_set_border_width(GTK_CONTAINER(content), 2);
  gtk_box_set_spacing(GTK_BOX(content), 14);
  GtkWidget* message_area = gtk_message_dialog_get_message_area(box);
  gtk_widget_set_valign(message_area, GTK_ALIGN_START);
  GtkWidget* row = gtk_widget_get_parent(message_area);
  gtk_container_set_border_width(GTK_CONTAINER(row), 5);
  gtk_box_set_spacing(GTK_BOX(row), 12);
  for (GtkWidget* widget : {message_area, row}) {
    gtk_widget_set_margin_start(widget, 0);
    gtk_widget_set_margin_end(widget, 0);
    gtk_widget_set_margin_top(widget, 0);
    gtk_widget_set_margin_bottom(widget, 0);
  }
  GtkWidget* image = gtk_image_new_from_icon_name(IconName(type), GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_message_dialog_set_image(box, image);
  GtkWidget* buttons = gtk_dialog_get_action_area(GTK_DIALOG(box));
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_show(image);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  gtk_container_set_border_width(GTK_CONTAINER(buttons), 5);
}

// The stock pictures beside the words, as GTK 2 showed them.
void AddButton(GtkWidget* box, const char* text, gint response) {
  GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(box), text, response);
  gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
}

GtkWidget* NewBox(GtkWindow* parent, GtkMessageType type, const std::string& title,
                  const std::string& text) {
  // A box can come before the main window's first frame has brought the
  // theme that dialogs are drawn in.
  LoadGtkOwnTheme();
  // Plain text: the message is shown as it stands, markup characters included.
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                          DisplayText(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  // A box before the window (a second start) shows where the pupil looks.
  if (!parent) gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  LayOutAsDesigned(GTK_MESSAGE_DIALOG(box), type);
  GtkLabel* label = MessageLabel(GTK_MESSAGE_DIALOG(box));
  SetBreaks(label, true);
  KeepWithinWidth(box, label, AreaForBox(parent).width - kFrameAllowance);
  return box;
}

}  // namespace

GtkLabel* MessageLabel(GtkMessageDialog* box) {
  GList* children =
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(box)));
  GtkLabel* label = nullptr;
  for (GList* child = children; child && !label; child = child->next) {
    if (GTK_IS_LABEL(child->data)) label = GTK_LABEL(child->data);
  }
  g_list_free(children);
  return label;
}

MessageBoxes::MessageBoxes(std::string application_title)
    : OnAbort([] { std::_Exit(1); }), application_title_(std::move(application_title)) {}

std::string MessageBoxes::ErrorBoxText(const std::string& message) {
  std::string text = message;
  if (text.empty() || text.back() != '.') text += '.';
  return text +
         "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
}

std::string MessageBoxes::UnexpectedErrorBoxText(const std::string& detail) {
  return "程序遇到了一个意外的错误，刚才的操作没有完成。\n\n" + detail;
}

void MessageBoxes::ShowUnexpectedError(const std::string& detail) {
  Run(BoxKind::UnexpectedError, application_title_, UnexpectedErrorBoxText(detail));
}

void MessageBoxes::ShowInformation(const std::string& text) {
  Run(BoxKind::Information, "Information", text);
}

ModalResult MessageBoxes::AskWarning(const std::string& text) {
  return Run(BoxKind::WarningQuestion, "Warning", text);
}

ModalResult MessageBoxes::AskWarningDefaultNo(const std::string& text) {
  return Run(BoxKind::WarningQuestion, "Warning", text, true);
}

void MessageBoxes::ShowPlainMessage(const std::string& text) {
  Run(BoxKind::PlainMessage, "", text);
}

void MessageBoxes::ShowError(const std::string& message) {
  if (Run(BoxKind::Error, application_title_, ErrorBoxText(message)) == ModalResult::mrAbort &&
      OnAbort) {
    OnAbort();
  }
}

ModalResult MessageBoxes::Run(BoxKind kind, const std::string& title, const std::string& text,
                              bool no_is_default) {
  shown_.push_back({kind, title, text, no_is_default});
  if (!scripted_.empty()) {
    ModalResult answer = scripted_.front();
    scripted_.pop_front();
    return answer;
  }
  if (unattended_answer_) return *unattended_answer_;
  GtkMessageType type = kind == BoxKind::WarningQuestion ? GTK_MESSAGE_WARNING
                        : kind == BoxKind::Error || kind == BoxKind::UnexpectedError
                            ? GTK_MESSAGE_ERROR
                            : GTK_MESSAGE_INFO;
  GtkWidget* box = NewBox(parent_, type, title, text);
  if (kind == BoxKind::WarningQuestion) AddButton(box, GTK_STOCK_NO, GTK_RESPONSE_NO);
  AddButton(box, GTK_STOCK_OK, GTK_RESPONSE_OK);
  if (kind == BoxKind::Error) AddButton(box, "_Abort", kResponseAbort);
  const gint default_response = no_is_default ? GTK_RESPONSE_NO : GTK_RESPONSE_OK;
  gtk_dialog_set_default_response(GTK_DIALOG(box), default_response);
  // GTK 2 underlined the buttons' access keys from the start.
  gtk_window_set_mnemonics_visible(GTK_WINDOW(box), TRUE);
  gint response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  switch (response) {
    case GTK_RESPONSE_OK:
      return ModalResult::mrOk;
    case GTK_RESPONSE_NO:
      return ModalResult::mrNo;
    case kResponseAbort:
      return ModalResult::mrAbort;
    default:
      return ModalResult::mrCancel;
  }
}

}  // namespace tavuno
