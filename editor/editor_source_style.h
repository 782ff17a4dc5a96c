#pragma once

#include <gtksourceview/gtksource.h>

namespace tavuno {

// Settings under which GtkSourceView's own keys leave the editor's to it:
// Enter, Tab and Backspace are the editor's, no line is highlighted, the
// bracket pair is the editor's own, and its only key bindings are undo and
// redo (which the buffer's undo manager turns into the editor's history).
void UseEditorSourceSettings(GtkSourceView* view);

// Colours the buffer as Python 3 in Tavuno's style scheme, or leaves it plain
// when the scheme is not installed beside the program.
void ColourAsPython(GtkSourceBuffer* buffer);

// Where the style scheme is looked for: share/tavuno/styles in the
// program's folder or the two above it, which holds in the build tree
// (the program, its tests, its benchmarks) as where it is installed.
GtkSourceStyleScheme* TavunoStyleScheme();

}  // namespace tavuno
