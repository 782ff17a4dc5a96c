#pragma once

#include <string>
#include <vector>

#include "base/text_lines.h"
#include "widgets/control.h"

namespace tavuno {

// A plain multi-line text box. Its lines are kept as bytes; the view shows
// them when the memo is visible. The design's memos are all out of sight,
// so the view is made on first need.
class TMemo : public TControl {
 public:
  TMemo(std::string name, Bounds bounds, const std::vector<std::string>& lines, bool word_wrap);

  const TextLines& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  std::string GetText() const { return lines_.GetText(); }
  void Clear() { SetLines({}); }
  GtkWidget* Inner() const override {
    Outer();
    return view_;
  }

 protected:
  GtkWidget* BuildOuter() const override;

 private:
  void ShowLines() const;

  bool word_wrap_;
  mutable GtkWidget* view_ = nullptr;
  TextLines lines_;
};

}  // namespace tavuno
