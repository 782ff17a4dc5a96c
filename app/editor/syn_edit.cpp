/*
 * Keeps a byte-based line model and a GTK text buffer in step, in both directions. Calls from the
 * program change the model first and then the buffer, with updating_view_ set so that the buffer's
 * own signals are not read back. Typing goes the other way: a handler before each insertion or
 * deletion records the affected lines, and one after it copies just those lines into the model.
 * Lines outside the edit are not read back from the view, which is how they keep their original
 * bytes.
 */
#include "app/editor/syn_edit.h"

#include "app/display_text.h"
#include "app/errors.h"

namespace tavuno {

TSynEdit::TSynEdit(std::string name, Bounds bounds)
    : TControl(std::move(name), gtk_scrolled_window_new(nullptr, nullptr), bounds),
      view_(gtk_text_view_new()) {
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(Outer()), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(Outer()), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(Outer()), view_);
  ApplyFont(view_, FontSpec{"DejaVu Sans Mono", 16});
  GtkTextBuffer* buffer = Buffer();
  // Each edit signal gets two handlers: the plain one runs before GTK alters the buffer, the
  // "after" one once it has. The line numbers must be saved in the first, as the old line layout
  // is gone by the second.
  g_signal_connect(buffer, "insert-text", G_CALLBACK(BeforeInsert), this);
  g_signal_connect_after(buffer, "insert-text", G_CALLBACK(AfterInsert), this);
  g_signal_connect(buffer, "delete-range", G_CALLBACK(BeforeDelete), this);
  g_signal_connect_after(buffer, "delete-range", G_CALLBACK(AfterDelete), this);
  g_signal_connect(buffer, "changed", G_CALLBACK(BufferChanged), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(ButtonPressed), this);
  SetAccessibleName("代码编辑器");
}

// Buffer signals raised while the widgets are torn down must not reach an editor that is already
// gone.
TSynEdit::~TSynEdit() { g_signal_handlers_disconnect_by_data(Buffer(), this); }

GtkTextBuffer* TSynEdit::Buffer() const { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)); }

void TSynEdit::SetText(std::string_view text) {
  lines_.SetText(text);
  ShowAllLines();
}

void TSynEdit::Clear() {
  lines_.Clear();
  ShowAllLines();
}

void TSynEdit::LoadFromFile(const std::string& path) {
  lines_.LoadFromFile(path);
  ShowAllLines();
}

void TSynEdit::PutLine(int index, std::string line) {
  // Read before Put, which changes the count. An empty model still has one empty line in the view,
  // so the first line is shown by a full refresh instead of a replacement.
  const bool appends = lines_.Count() == 0;
  lines_.Put(index, line);
  if (appends) {
    ShowAllLines();
    return;
  }
  GtkTextIter start, end;
  gtk_text_buffer_get_iter_at_line(Buffer(), &start, index);
  end = start;
  // At a line's end, forward_to_line_end would run on to the end of the next line, so an empty
  // line needs this check.
  if (!gtk_text_iter_ends_line(&end)) gtk_text_iter_forward_to_line_end(&end);
  std::string shown = DisplayText(line);
  updating_view_ = true;
  gtk_text_buffer_delete(Buffer(), &start, &end);
  // The deletion has reset start to the place where the text was, so it is valid for the
  // insertion.
  gtk_text_buffer_insert(Buffer(), &start, shown.data(), static_cast<gint>(shown.size()));
  updating_view_ = false;
}

void TSynEdit::DeleteLine(int index) {
  lines_.Delete(index);
  GtkTextIter start, end;
  gtk_text_buffer_get_iter_at_line(Buffer(), &start, index);
  end = start;
  if (!gtk_text_iter_forward_line(&end) && index > 0) {
    // The last line takes the break before it along.
    gtk_text_iter_backward_char(&start);
  }
  updating_view_ = true;
  gtk_text_buffer_delete(Buffer(), &start, &end);
  updating_view_ = false;
}

void TSynEdit::ShowAllLines() {
  std::string shown = DisplayText(lines_.GetText());
  if (!shown.empty()) shown.pop_back();  // the view has no line after the last break
  updating_view_ = true;
  gtk_text_buffer_set_text(Buffer(), shown.data(), static_cast<gint>(shown.size()));
  updating_view_ = false;
}

std::string TSynEdit::ViewLine(int index) const {
  GtkTextIter start, end;
  gtk_text_buffer_get_iter_at_line(Buffer(), &start, index);
  end = start;
  if (!gtk_text_iter_ends_line(&end)) gtk_text_iter_forward_to_line_end(&end);
  gchar* text = gtk_text_iter_get_text(&start, &end);
  std::string line(text);
  g_free(text);
  return line;
}

// Both edit handlers end here. The range is read from the view after the edit, while first and
// replaced refer to the model as it was before it. An edited line is taken as displayed, so
// replacement marks in it become its real content.
void TSynEdit::TakeViewLines(int first, int count, int replaced) {
  // An empty model shows as one empty line of the view.
  if (lines_.Count() == 0) lines_.Assign({std::string()});
  std::vector<std::string> taken;
  taken.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) taken.push_back(ViewLine(first + i));
  lines_.Replace(first, replaced, std::move(taken));
  // A view emptied by the pupil holds no lines at all.
  if (lines_.Count() == 1 && lines_.Get(0).empty()) lines_.Clear();
}

void TSynEdit::BeforeInsert(GtkTextBuffer* buffer, GtkTextIter* where, gchar*, gint,
                            gpointer self) {
  auto* editor = static_cast<TSynEdit*>(self);
  // Saved on every insertion, even one made by the program; AfterInsert is where those are
  // ignored.
  editor->edit_first_line_ = gtk_text_iter_get_line(where);
  editor->view_lines_before_ = gtk_text_buffer_get_line_count(buffer);
}

void TSynEdit::AfterInsert(GtkTextBuffer* buffer, GtkTextIter*, gchar*, gint, gpointer self) {
  auto* editor = static_cast<TSynEdit*>(self);
  if (editor->updating_view_) return;
  int added = gtk_text_buffer_get_line_count(buffer) - editor->view_lines_before_;
  editor->TakeViewLines(editor->edit_first_line_, added + 1, 1);
}

void TSynEdit::BeforeDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer self) {
  auto* editor = static_cast<TSynEdit*>(self);
  editor->edit_first_line_ = gtk_text_iter_get_line(start);
  editor->edit_last_line_ = gtk_text_iter_get_line(end);
}

void TSynEdit::AfterDelete(GtkTextBuffer*, GtkTextIter*, GtkTextIter*, gpointer self) {
  auto* editor = static_cast<TSynEdit*>(self);
  if (editor->updating_view_) return;
  editor->TakeViewLines(editor->edit_first_line_, 1,
                        editor->edit_last_line_ - editor->edit_first_line_ + 1);
}

void TSynEdit::BufferChanged(GtkTextBuffer*, gpointer self) {
  auto* editor = static_cast<TSynEdit*>(self);
  // There is no updating_view_ check here, so OnChange also runs for changes the program makes.
  if (editor->OnChange) editor->OnChange();
}

gboolean TSynEdit::ButtonPressed(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* editor = static_cast<TSynEdit*>(self);
  if (event->type == GDK_2BUTTON_PRESS && event->button == 1 && editor->OnDblClick) {
    editor->OnDblClick();
  }
  // FALSE lets the text view go on with its own handling of the click, such as selecting a word.
  return FALSE;
}

}  // namespace tavuno
