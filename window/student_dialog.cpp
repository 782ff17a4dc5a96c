/*
 * Asks in a modal dialog who is at the computer, and returns the student id with the name, or
 * nothing when the pupil backs out. StudentIdHint judges the typed id, an empty hint meaning that
 * it will do. StudentIdChanged applies that verdict at each edit to both the hint label and the OK
 * button, while AskStudent checks the id once more before it accepts an answer.
 */
#include "window/student_dialog.h"

#include "base/callback_guard.h"
#include "classroom/pupil_record.h"
#include "widgets/gtk_theme.h"
#include "widgets/widget_style.h"

namespace tavuno {
namespace {

constexpr const char* kDialogFont = "Noto Sans CJK SC, Sans 11";
// The longest name a pupil may type; a name is a label in the report.
constexpr int kLongestName = 40;

void SetFont(GtkWidget* widget) { StyleWidgetFont(widget, kDialogFont); }

GtkWidget* NewLabel(const char* text, float x_align) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), x_align);
  gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
  SetFont(label);
  return label;
}

GtkWidget* NewEntry(const char* name, int longest) {
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_name(entry, name);
  // GTK counts this limit in characters, not bytes, so 40 Chinese characters fit although they
  // take 120 bytes in UTF-8.
  gtk_entry_set_max_length(GTK_ENTRY(entry), longest);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 20);
  SetFont(entry);
  return entry;
}

// Borrowed pointers: the dialog owns the entry and the label, so none may be used after it is
// destroyed.
struct DialogParts {
  GtkDialog* dialog;
  GtkEntry* student_id;
  GtkLabel* hint;
};

void StudentIdChanged(GtkEditable*, gpointer data) {
  RunGuarded("student id typed", [data] {
    const auto* parts = static_cast<DialogParts*>(data);
    const std::string hint = StudentIdHint(gtk_entry_get_text(parts->student_id));
    gtk_label_set_text(parts->hint, hint.c_str());
    gtk_dialog_set_response_sensitive(parts->dialog, GTK_RESPONSE_OK, hint.empty());
  });
}

}  // namespace

std::string StudentIdHint(const std::string& student_id) {
  // Tested first, so that an untouched entry asks for an id instead of complaining about its
  // characters.
  if (student_id.empty()) return "请填写学号。";
  if (!IsValidStudentId(student_id)) return "学号只能有数字和字母。";
  return "";
}

std::optional<StudentEntry> AskStudent(GtkWindow* parent) {
  LoadGtkOwnTheme();
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      "你是谁？", parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "取消",
      GTK_RESPONSE_CANCEL, "确定", GTK_RESPONSE_OK, nullptr);
  gtk_widget_set_name(dialog, kStudentDialogName);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkWidget* table = gtk_grid_new();
  gtk_container_set_border_width(GTK_CONTAINER(table), 12);
  gtk_grid_set_row_spacing(GTK_GRID(table), 8);
  gtk_grid_set_column_spacing(GTK_GRID(table), 8);
  GtkWidget* intro =
      NewLabel("这台电脑大家一起用。请写上你的学号和姓名，\n你的练习记录就记在这个学号下。", 0);
  GtkWidget* student_id = NewEntry(kStudentIdEntryName, static_cast<int>(kLongestStudentId));
  GtkWidget* name = NewEntry(kStudentNameEntryName, kLongestName);
  GtkWidget* hint = NewLabel("", 0);
  gtk_widget_set_name(hint, kStudentIdHintName);
  gtk_widget_set_margin_bottom(intro, 4);
  for (GtkWidget* wide : {intro, student_id, name, hint}) gtk_widget_set_hexpand(wide, TRUE);
  gtk_grid_attach(GTK_GRID(table), intro, 0, 0, 2, 1);
  gtk_grid_attach(GTK_GRID(table), NewLabel("学号：", 1), 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(table), student_id, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(table), NewLabel("姓名：", 1), 0, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(table), name, 1, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(table), hint, 1, 3, 1, 1);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), table, TRUE, TRUE,
                     0);

  // The handler keeps the address of this local, so the dialog has to be destroyed before the
  // function returns.
  DialogParts parts{GTK_DIALOG(dialog), GTK_ENTRY(student_id), GTK_LABEL(hint)};
  g_signal_connect(student_id, "changed", G_CALLBACK(StudentIdChanged), &parts);
  // "changed" comes only with an edit; this call shows the first hint and turns OK off for the
  // still empty entry.
  StudentIdChanged(nullptr, &parts);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(student_id);

  std::optional<StudentEntry> entry;
  // Enter in an entry answers OK even while OK is off; only a 学号 that
  // will do ends the dialog with OK.
  for (;;) {
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    // Cancel, Escape and closing the window all end here, with `entry` still empty.
    if (response != GTK_RESPONSE_OK) break;
    const std::string typed = gtk_entry_get_text(GTK_ENTRY(student_id));
    // Runs the same dialog again, with both texts as the pupil left them.
    if (!IsValidStudentId(typed)) continue;
    // g_strstrip trims in place and GTK owns the entry's text, so a copy is trimmed: "  Li "
    // becomes "Li". A name of blanks alone becomes "" and is accepted.
    gchar* trimmed = g_strstrip(g_strdup(gtk_entry_get_text(GTK_ENTRY(name))));
    entry = StudentEntry{typed, trimmed};
    g_free(trimmed);
    break;
  }
  gtk_widget_destroy(dialog);
  return entry;
}

}  // namespace tavuno
