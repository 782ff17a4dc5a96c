#pragma once

#include <gtksourceview/gtksource.h>

namespace tavuno {

// Settings under which GtkSourceView's own keys leave the editor's to it:
// Enter, Tab and Backspace are the editor's, no line is highlighted, the
// bracket pair is the editor's own, and its only key bindings are undo and
// redo (which the buffer's undo manager turns into the editor's history).
void UseEditorSourceSettings(GtkSourceView* view);

// Colours the buffer as Python 3 (GtkSourceView's, with the few words more
// that the editor's lexer colours) in Tavuno's style scheme, or leaves it
// plain when they are not installed beside the program.
void ColourAsPython(GtkSourceBuffer* buffer);

// GtkSourceView 4 reads languages and schemes only from folders. Ours are
// looked for in share/tavuno/language-specs and share/tavuno/styles in the
// program's folder or the two above it, which holds in the build tree (the
// program, its tests, its benchmarks) as where it is installed.
GtkSourceStyleScheme* TavunoStyleScheme();
// The editor's Python: GtkSourceView's Python 3 with the words our own
// lexer knows besides; null when its file is not in share/tavuno.
GtkSourceLanguage* TavunoPython();

}  // namespace tavuno
