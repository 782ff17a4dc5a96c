/*
 * Puts a history kept elsewhere behind GtkSourceView's undo manager interface: calls on the
 * interface run the functions of an UndoHistory, and the object itself records no edits.
 * NewUndoManager creates the object and then attaches the history, which it owns until it is
 * finalized. News travels the other way through NoteHistoryChanged, which compares the history's
 * present answers with those last told and signals only a difference.
 */
#include "editor/editor_undo_manager.h"

#include <utility>

#include "base/callback_guard.h"

struct _TavunoUndoManager {
  GObject parent;
  // On the heap because GObject hands out zeroed memory and runs no C++ constructors for this
  // struct. Null from init until NewUndoManager sets it, and HistoryOf does not check, so no
  // interface call may come before that.
  tavuno::UndoHistory* history;
  // The answers last told, false at first, so a history that can already undo is announced by the
  // first NoteHistoryChanged.
  bool could_undo;
  bool could_redo;
  int not_undoable_depth;
};

G_DECLARE_FINAL_TYPE(TavunoUndoManager, tavuno_undo_manager, TAVUNO, UNDO_MANAGER, GObject)

namespace {

void InitUndoManagerInterface(GtkSourceUndoManagerIface* iface);

}  // namespace

G_DEFINE_TYPE_WITH_CODE(TavunoUndoManager, tavuno_undo_manager, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_UNDO_MANAGER,
                                              InitUndoManagerInterface))

namespace {

tavuno::UndoHistory& HistoryOf(GtkSourceUndoManager* manager) {
  return *TAVUNO_UNDO_MANAGER(manager)->history;
}

gboolean CanUndo(GtkSourceUndoManager* manager) {
  return tavuno::RunGuarded("can undo in the editor", false,
                            [&] { return HistoryOf(manager).can_undo(); });
}

gboolean CanRedo(GtkSourceUndoManager* manager) {
  return tavuno::RunGuarded("can redo in the editor", false,
                            [&] { return HistoryOf(manager).can_redo(); });
}

void Undo(GtkSourceUndoManager* manager) {
  tavuno::RunGuarded("undo in the editor", [&] { HistoryOf(manager).undo(); });
}

void Redo(GtkSourceUndoManager* manager) {
  tavuno::RunGuarded("redo in the editor", [&] { HistoryOf(manager).redo(); });
}

void BeginNotUndoable(GtkSourceUndoManager* manager) {
  ++TAVUNO_UNDO_MANAGER(manager)->not_undoable_depth;
}

void EndNotUndoable(GtkSourceUndoManager* manager) {
  // Pairs may nest: with two begun, the first end takes the depth from 2 to 1 and returns, and the
  // second reaches 0 and makes the history forget.
  if (--TAVUNO_UNDO_MANAGER(manager)->not_undoable_depth > 0) return;
  tavuno::RunGuarded("end of a change not undone in the editor",
                     [&] { HistoryOf(manager).forget(); });
}

void InitUndoManagerInterface(GtkSourceUndoManagerIface* iface) {
  iface->can_undo = CanUndo;
  iface->can_redo = CanRedo;
  iface->undo = Undo;
  iface->redo = Redo;
  iface->begin_not_undoable_action = BeginNotUndoable;
  iface->end_not_undoable_action = EndNotUndoable;
}

}  // namespace

static void tavuno_undo_manager_finalize(GObject* object) {
  delete TAVUNO_UNDO_MANAGER(object)->history;
  G_OBJECT_CLASS(tavuno_undo_manager_parent_class)->finalize(object);
}

static void tavuno_undo_manager_class_init(TavunoUndoManagerClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = tavuno_undo_manager_finalize;
}

static void tavuno_undo_manager_init(TavunoUndoManager* manager) {
  manager->history = nullptr;
  manager->could_undo = false;
  manager->could_redo = false;
  manager->not_undoable_depth = 0;
}

namespace tavuno {

GtkSourceUndoManager* NewUndoManager(UndoHistory history) {
  auto* manager = TAVUNO_UNDO_MANAGER(g_object_new(tavuno_undo_manager_get_type(), nullptr));
  manager->history = new UndoHistory(std::move(history));
  return GTK_SOURCE_UNDO_MANAGER(manager);
}

void NoteHistoryChanged(GtkSourceUndoManager* manager) {
  TavunoUndoManager* ours = TAVUNO_UNDO_MANAGER(manager);
  const bool can_undo = ours->history->can_undo();
  const bool can_redo = ours->history->can_redo();
  if (can_undo != ours->could_undo) {
    // Stored before the signal goes out, so that a handler that leads back here finds the new
    // value and does not signal it again.
    ours->could_undo = can_undo;
    gtk_source_undo_manager_can_undo_changed(manager);
  }
  if (can_redo != ours->could_redo) {
    ours->could_redo = can_redo;
    gtk_source_undo_manager_can_redo_changed(manager);
  }
}

}  // namespace tavuno
