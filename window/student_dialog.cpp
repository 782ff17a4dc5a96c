/*
 * Builds a modal dialog for 学号 and name and runs it until it yields an entry or is given up.
 * IsValidStudentId serves twice: through StudentIdHint at each change of the 学号, to set the hint
 * and the OK button, and again in the loop before an entry is accepted. The change handler reaches
 * the widgets through a DialogParts on the stack of AskStudent, so the dialog must be gone before
 * that function returns.
 */
#include "window/student_dialog.h"

#include "base/callback_guard.h"
#include "classroom/pupil_record.h"

namespace tavuno {
namespace {

constexpr const char* kDialogFont = "Noto Sans CJK SC, Sans 11";
// The longest name a pupil may type; a name is a label in the report.
constexpr int kLongestName = 40;

void SetFont(GtkWidget* widget) {
  PangoFontDescription* font = pango_font_description_from_string(kDialogFont);
  gtk_widget_modify_font(widget, font);
  // The widget keeps its own copy of the description, so this one is freed here.
  pango_font_description_free(font);
}

GtkWidget* NewLabel(const char* text, float x_align) {
  GtkWidget* label = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(label), x_align, 0.5f);
  SetFont(label);
  return label;
}

GtkWidget* NewEntry(const char* name, int longest) {
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_name(entry, name);
  // The limit counts characters, not bytes: 40 Chinese characters still fit, at about 120 bytes of
  // UTF-8.
  gtk_entry_set_max_length(GTK_ENTRY(entry), longest);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 20);
  SetFont(entry);
  return entry;
}

struct DialogParts {
  GtkDialog* dialog;
  GtkEntry* student_id;
  GtkLabel* hint;
};

// The hint's emptiness alone decides whether OK is on, so the two cannot disagree. The editable is
// ignored, which lets AskStudent pass null.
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
  if (student_id.empty()) return "请填写学号。";
  if (!IsValidStudentId(student_id)) return "学号只能有数字和字母。";
  return "";
}

std::optional<StudentEntry> AskStudent(GtkWindow* parent) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      "你是谁？", parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "取消",
      GTK_RESPONSE_CANCEL, "确定", GTK_RESPONSE_OK, nullptr);
  gtk_widget_set_name(dialog, kStudentDialogName);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkWidget* table = gtk_table_new(4, 2, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), 12);
  gtk_table_set_row_spacings(GTK_TABLE(table), 8);
  gtk_table_set_col_spacings(GTK_TABLE(table), 8);
  GtkWidget* intro =
      NewLabel("这台电脑大家一起用。请写上你的学号和姓名，\n你的练习记录就记在这个学号下。", 0);
  GtkWidget* student_id = NewEntry(kStudentIdEntryName, static_cast<int>(kLongestStudentId));
  GtkWidget* name = NewEntry(kStudentNameEntryName, kLongestName);
  GtkWidget* hint = NewLabel("", 0);
  gtk_widget_set_name(hint, kStudentIdHintName);
  const GtkAttachOptions fill = GtkAttachOptions(GTK_EXPAND | GTK_FILL);
  // The four numbers are left, right, top and bottom edges: 0, 2, 0, 1 is the first row across
  // both columns.
  gtk_table_attach(GTK_TABLE(table), intro, 0, 2, 0, 1, fill, GTK_FILL, 0, 4);
  gtk_table_attach(GTK_TABLE(table), NewLabel("学号：", 1), 0, 1, 1, 2, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), student_id, 1, 2, 1, 2, fill, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), NewLabel("姓名：", 1), 0, 1, 2, 3, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), name, 1, 2, 2, 3, fill, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), hint, 1, 2, 3, 4, fill, GTK_FILL, 0, 0);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), table, TRUE, TRUE, 0);

  DialogParts parts{GTK_DIALOG(dialog), GTK_ENTRY(student_id), GTK_LABEL(hint)};
  g_signal_connect(student_id, "changed", G_CALLBACK(StudentIdChanged), &parts);
  // No change has been signalled yet, so this first call shows the hint for an empty 学号 and turns
  // OK off.
  StudentIdChanged(nullptr, &parts);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(student_id);

  std::optional<StudentEntry> entry;
  // Enter in an entry answers OK even while OK is off; only a 学号 that
  // will do ends the dialog with OK.
  for (;;) {
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (response != GTK_RESPONSE_OK) break;
    const std::string typed = gtk_entry_get_text(GTK_ENTRY(student_id));
    if (!IsValidStudentId(typed)) continue;
    // g_strstrip trims in place and returns the same pointer, so it needs a copy of the entry's
    // text, and freeing the result frees that copy. A name of spaces alone becomes empty and is
    // accepted.
    gchar* trimmed = g_strstrip(g_strdup(gtk_entry_get_text(GTK_ENTRY(name))));
    entry = StudentEntry{typed, trimmed};
    g_free(trimmed);
    break;
  }
  gtk_widget_destroy(dialog);
  return entry;
}

}  // namespace tavuno
