#pragma once

#include <cstdint>
#include <vector>

#include "editor/model/edit_history.h"

namespace tavuno {

// Something the editor does alongside its lines (colours, checks, marks).
// The editor tells every attached feature of each change of its lines, so
// none can miss one and look at lines that are no longer there.
class EditorFeature {
 public:
  virtual ~EditorFeature() = default;

  // A whole new text.
  virtual void TextReplaced() {}
  // One edit of the lines, typed, made by the program, undone or redone.
  virtual void LinesEdited(const LineEdit&) {}
  // After the edits of an undo or redo of `step`.
  virtual void StepUndone(std::uint64_t /*step*/) {}
  virtual void StepRedone(std::uint64_t /*step*/) {}
  // The lines are set aside, and the editor is empty, while the window
  // waits: nothing may be judged or checked until the same lines are back.
  virtual void SetAside() {}
  virtual void PutBack() {}
  // The caret went from line `from` to another line.
  virtual void CaretLeftLine(int /*from*/) {}
  // The lines or the caret changed: called once before the next draw, and
  // only while the view shows the lines the editor holds.
  virtual void Refresh() {}
  // The text window is about to draw: what shows of the lines in sight must
  // be up to date. Runs often, so it must cost little when nothing changed.
  virtual void BeforeDraw() {}

  // The number of lines each kind of per-line state the feature keeps is
  // sized for. Between changes each must be the editor's line count: a
  // feature that missed an edit, or heard of one twice, shows here first.
  virtual std::vector<int> LinesKept() const { return {}; }
};

}  // namespace tavuno
