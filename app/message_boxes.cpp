/*
 * Shows modal message boxes and turns the button pressed into a ModalResult. The public methods
 * differ in kind, title and default button, and all go through Run, which records the request and
 * then takes the first source of an answer it finds: a scripted one, the unattended one, or a real
 * GTK dialog. A dialog is built, run and destroyed within a single call.
 */
#include "app/message_boxes.h"

#include <cstdlib>

#include "app/display_text.h"
#include "app/path_runs.h"

namespace tavuno {
namespace {

// GTK's predefined responses are negative, so a positive number cannot clash with them.
constexpr gint kResponseAbort = 1;

// A path is not broken where the box wraps its text.
void KeepPathsOnOneLine(GtkLabel* label) {
  PangoAttrList* attributes = pango_attr_list_new();
  // Pango attributes count in bytes of the label's text, so the runs are taken from the label
  // itself, after its text has been set.
  for (const auto& [begin, end] : PathRuns(gtk_label_get_text(label))) {
    PangoAttribute* unbroken = pango_attr_allow_breaks_new(FALSE);
    unbroken->start_index = static_cast<guint>(begin);
    unbroken->end_index = static_cast<guint>(end);
    // The list takes ownership of the attribute, so it is not freed here.
    pango_attr_list_insert(attributes, unbroken);
  }
  gtk_label_set_attributes(label, attributes);
  // The label holds its own reference to the list; this drops ours.
  pango_attr_list_unref(attributes);
}

GtkWidget* NewBox(GtkWindow* parent, GtkMessageType type, const std::string& title,
                  const std::string& text) {
  // Plain text: the message is shown as it stands, markup characters included.
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                          DisplayText(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  KeepPathsOnOneLine(GTK_LABEL(GTK_MESSAGE_DIALOG(box)->label));
  return box;
}

}  // namespace

// The default abort leaves through _Exit, which runs no destructors or atexit handlers. OnAbort
// can be set to something else.
MessageBoxes::MessageBoxes(std::string application_title)
    : OnAbort([] { std::_Exit(1); }), application_title_(std::move(application_title)) {}

std::string MessageBoxes::ErrorBoxText(const std::string& message) {
  std::string text = message;
  // "Disk full" becomes "Disk full." while "Disk full." stays as it is. The empty check comes
  // first because back() needs at least one character.
  if (text.empty() || text.back() != '.') text += '.';
  return text +
         "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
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
  // Only the Abort button leads to OnAbort. Closing the box gives mrCancel, and the program goes
  // on as after OK.
  if (Run(BoxKind::Error, application_title_, ErrorBoxText(message)) == ModalResult::mrAbort &&
      OnAbort) {
    OnAbort();
  }
}

ModalResult MessageBoxes::Run(BoxKind kind, const std::string& title, const std::string& text,
                              bool no_is_default) {
  // Recorded before any answer is sought, so requests answered without a dialog are listed too.
  shown_.push_back({kind, title, text, no_is_default});
  // Scripted answers are used up in order, one for each call. The unattended answer is not used up
  // and serves every call after they run out.
  if (!scripted_.empty()) {
    ModalResult answer = scripted_.front();
    scripted_.pop_front();
    return answer;
  }
  if (unattended_answer_) return *unattended_answer_;
  GtkMessageType type = kind == BoxKind::WarningQuestion ? GTK_MESSAGE_WARNING
                        : kind == BoxKind::Error         ? GTK_MESSAGE_ERROR
                                                         : GTK_MESSAGE_INFO;
  GtkWidget* box = NewBox(parent_, type, title, text);
  if (kind == BoxKind::WarningQuestion) {
    gtk_dialog_add_button(GTK_DIALOG(box), GTK_STOCK_NO, GTK_RESPONSE_NO);
  }
  gtk_dialog_add_button(GTK_DIALOG(box), GTK_STOCK_OK, GTK_RESPONSE_OK);
  if (kind == BoxKind::Error) gtk_dialog_add_button(GTK_DIALOG(box), "_Abort", kResponseAbort);
  // The default is what Enter chooses. Just the warning box has a No button, so no_is_default
  // makes sense for that kind alone.
  const gint default_response = no_is_default ? GTK_RESPONSE_NO : GTK_RESPONSE_OK;
  gtk_dialog_set_default_response(GTK_DIALOG(box), default_response);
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
      // Escape or the window's close button ends the dialog without one of its buttons, so even a
      // question with just No and OK can return mrCancel.
      return ModalResult::mrCancel;
  }
}

}  // namespace tavuno
