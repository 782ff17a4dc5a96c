#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/text_lines.h"
#include "app/widgets/control.h"

namespace tavuno {

// The source editor. Its lines are bytes (the model every handler works on);
// the view shows them, with replacement marks where a line is not valid
// UTF-8. A line keeps its original bytes until the pupil edits that line.
class TSynEdit : public TControl {
 public:
  TSynEdit(std::string name, Bounds bounds);
  ~TSynEdit() override;

  std::string GetText() const { return lines_.GetText(); }
  void SetText(std::string_view text);
  void Clear();
  int LineCount() const { return lines_.Count(); }
  std::string GetLine(int index) const { return lines_.Get(index); }
  void PutLine(int index, std::string line);
  void DeleteLine(int index);
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const { lines_.SaveToFile(path); }
  const TextLines& Lines() const { return lines_; }

  GtkWidget* Inner() const override { return view_; }
  GtkTextBuffer* Buffer() const;

  std::function<void()> OnChange;
  std::function<void()> OnDblClick;

 private:
  static void BeforeInsert(GtkTextBuffer*, GtkTextIter* where, gchar*, gint, gpointer self);
  static void AfterInsert(GtkTextBuffer*, GtkTextIter* end, gchar*, gint, gpointer self);
  static void BeforeDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer self);
  static void AfterDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer self);
  static void BufferChanged(GtkTextBuffer*, gpointer self);
  static gboolean ButtonPressed(GtkWidget*, GdkEventButton* event, gpointer self);

  // Shows the model anew in the view.
  void ShowAllLines();
  // Takes lines first .. first + count - 1 of the view into the model in
  // place of `replaced` model lines starting at `first`.
  void TakeViewLines(int first, int count, int replaced);
  std::string ViewLine(int index) const;

  GtkWidget* view_;
  TextLines lines_;
  // While the program itself changes the view, the view's edits are not
  // taken back into the model.
  bool updating_view_ = false;
  int edit_first_line_ = 0;
  int edit_last_line_ = 0;
  int view_lines_before_ = 0;
};

}  // namespace tavuno
