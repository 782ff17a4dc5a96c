#pragma once

#include <gtk/gtk.h>

#include <string>

#include "app/editor/highlight_states.h"

namespace tavuno {

// The buffer lines that the text window shows now, judged from the top line
// and the font's line height, so that it holds before the layout has been
// measured. Lines that `hidden` covers do not take room.
LineRange VisibleLines(GtkTextView* view, GtkTextTag* hidden);

// The view's line `index` from its start to its end, without the break.
void LineBounds(GtkTextBuffer* buffer, int index, GtkTextIter* start, GtkTextIter* end);

}  // namespace tavuno
