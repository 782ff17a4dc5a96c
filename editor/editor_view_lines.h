#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string>

#include "editor/model/highlight_states.h"

namespace tavuno {

// The buffer lines that the text window shows now, judged from the top line
// and the font's line height, so that it holds before the layout has been
// measured. Lines that `hidden` covers do not take room.
LineRange VisibleLines(GtkTextView* view, GtkTextTag* hidden);

// Longer lines (in bytes) are shown plain: no colours and no bold bracket
// pair. Each tag GTK puts on a line costs time in proportion to the tags
// already there, and a tag that changes the font's weight lays the whole
// line out anew, which on such a line takes as long as showing it at all.
inline constexpr std::size_t kLongestDecoratedLine = 4000;

// The view's line `index` from its start to its end, without the break.
void LineBounds(GtkTextBuffer* buffer, int index, GtkTextIter* start, GtkTextIter* end);

// Takes `tag` off start .. end only where it is: taking away a tag that
// changes the font's weight lays the line out anew even where the tag is
// not, and laying out a long line is the costliest part of showing it.
void RemoveTagWherePresent(GtkTextBuffer* buffer, GtkTextTag* tag, const GtkTextIter& start,
                           const GtkTextIter& end);

}  // namespace tavuno
