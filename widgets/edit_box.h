#pragma once

#include <functional>
#include <optional>

#include "widgets/control.h"

namespace tavuno {

// A one-line text box.
class TEdit : public TControl {
 public:
  TEdit(std::string name, Bounds bounds, const std::string& text, const FontSpec& font);

  // The text as set, byte for byte, until the user edits it: a title taken
  // from a file name that is not UTF-8 still names that file.
  std::string Text() const;
  void SetText(const std::string& text);

  // Runs for every character key and for Enter before the character reaches
  // the box; it cannot swallow the key. Text that an input method commits
  // counts as one key per character: the handler runs once for each, and
  // Text() then gives the box's text as it stood when that key would have
  // arrived.
  std::function<void()> OnKeyPress;
  std::function<void()> OnChange;

 private:
  static void Changed(GtkEditable*, gpointer self);
  static void Inserted(GtkEditable*, gchar* text, gint length, gint* position, gpointer self);

  std::optional<std::string> raw_text_;
  bool setting_text_ = false;
  // While committed characters are played as keys, the text before each.
  std::optional<std::string> key_text_;
};

}  // namespace tavuno
