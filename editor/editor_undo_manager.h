#pragma once

#include <gtksourceview/gtksource.h>

#include <functional>

namespace tavuno {

// What an undo manager asks of the history it stands for.
struct UndoHistory {
  std::function<bool()> can_undo;
  std::function<bool()> can_redo;
  std::function<void()> undo;
  std::function<void()> redo;
  // A change that is not to be undone has ended: nothing before it can be
  // undone either, as after a load.
  std::function<void()> forget;
};

// An undo manager for a GtkSourceBuffer that is `history`: the view's undo
// and redo keys and signals and its menu's 撤销 and 重做 run that history, by
// its rules. The caller owns the one reference.
GtkSourceUndoManager* NewUndoManager(UndoHistory history);

// The history changed: tells GtkSourceView whether undo and redo can be
// done now, when either changed since it was last told.
void NoteHistoryChanged(GtkSourceUndoManager* manager);

}  // namespace tavuno
