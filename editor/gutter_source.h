#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editor/editor_folds.h"
#include "editor/model/line_marks.h"

namespace tavuno {

// What the gutter shows of each line, and where a click on a fold mark goes.
struct GutterSource {
  std::function<int()> line_count;
  std::function<LineChange(int line)> change;
  std::function<std::optional<int>(int line)> bookmark;
  std::function<FoldMark(int line)> fold;
  std::function<void(int line)> fold_clicked;
  std::function<LineCheck(int line)> check;
  // What the line's mark means, for its tooltip; empty for nothing.
  std::function<std::string(int line)> mark_hint;
  // The line as the view shows it.
  std::function<std::string(int line)> text;
};

}  // namespace tavuno
