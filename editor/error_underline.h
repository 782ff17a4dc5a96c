#pragma once

#include <gtk/gtk.h>

namespace tavuno {

// A tag that draws the wavy red line under what is wrong, in the red GTK's
// own theme gives such lines, whatever theme is loaded. `marks` names what
// the line shows ("chinese-punctuation", "syntax-error"), kept on the tag.
inline GtkTextTag* NewErrorUnderlineTag(GtkTextBuffer* buffer, const char* marks) {
  static const GdkRGBA kUnderlineRed{0.8, 0.0, 0.0, 1.0};
  GtkTextTag* tag = gtk_text_buffer_create_tag(buffer, nullptr, "underline", PANGO_UNDERLINE_ERROR,
                                               "underline-rgba", &kUnderlineRed, nullptr);
  g_object_set_data(G_OBJECT(tag), "tavuno-marks", const_cast<char*>(marks));
  return tag;
}

}  // namespace tavuno
