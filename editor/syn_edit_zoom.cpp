// The code's font size: Ctrl with the wheel here, Ctrl+= and Ctrl+- among
// the editor's keys.
#include "base/callback_guard.h"
#include "editor/editor_gutter.h"
#include "editor/syn_edit.h"

namespace tavuno {

// Chinese in comments and strings takes the Simplified Chinese forms.
void TSynEdit::ShowCodeFont() {
  ApplyFont(view_, FontSpec{"DejaVu Sans Mono, Noto Sans CJK SC", code_font_size_});
}

void TSynEdit::SetCodeFontSize(int size) {
  size = ZoomedCodeFontSize(size, 0);
  if (size == code_font_size_) return;
  code_font_size_ = size;
  ShowCodeFont();
  // The line numbers take the new digits' width.
  gutter_->UpdateWidth();
  QueueGutterDraw();
  ScheduleRefresh();
}

void TSynEdit::ZoomCode(int steps) {
  const int before = code_font_size_;
  SetCodeFontSize(ZoomedCodeFontSize(code_font_size_, steps));
  if (code_font_size_ != before && OnCodeFontSizeChanged) OnCodeFontSizeChanged(code_font_size_);
}

gboolean TSynEdit::Scrolled(GtkWidget*, GdkEventScroll* event, gpointer self) {
  return RunGuarded("scroll in the editor", gboolean{FALSE}, [&]() -> gboolean {
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != GDK_CONTROL_MASK) return FALSE;
    auto* editor = static_cast<TSynEdit*>(self);
    if (event->direction == GDK_SCROLL_UP) editor->ZoomCode(1);
    if (event->direction == GDK_SCROLL_DOWN) editor->ZoomCode(-1);
    return TRUE;
  });
}

}  // namespace tavuno
