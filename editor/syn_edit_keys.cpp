// The editor's own keys: undo and redo, bookmarks, block indent, and the
// indentation keys of a Python editor.
#include <gdk/gdkkeysyms.h>

#include "base/callback_guard.h"
#include "editor/editor_lex_states.h"
#include "editor/model/python_indent.h"
#include "editor/syn_edit.h"

namespace tavuno {

// Returning TRUE ends the key here, and FALSE passes it on to the view's own handling. Control
// combinations are settled first, so the plain keys further down never see Control.
gboolean TSynEdit::KeyPressed(GtkWidget*, GdkEventKey* event, gpointer self) {
  return RunGuarded("key pressed in the editor", gboolean{FALSE}, [&]() -> gboolean {
    auto* editor = static_cast<TSynEdit*>(self);
    // Drops Caps Lock, Num Lock and the like, which would otherwise upset the exact modifier tests
    // below.
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const bool control = modifiers & GDK_CONTROL_MASK;
    const bool shift = modifiers & GDK_SHIFT_MASK;
    // With Shift or Caps Lock the key arrives as a capital, so letters are compared in lower case.
    const guint key = gdk_keyval_to_lower(event->keyval);
    if (control && (modifiers & ~(GDK_CONTROL_MASK | GDK_SHIFT_MASK)) == 0) {
      // Bookmarks go by the digit key, whatever Shift makes of it.
      guint plain = 0;
      // Translates the physical key again with no modifiers. On a layout where Shift+1 gives an
      // exclamation mark, plain is still the 1 key, and subtracting GDK_KEY_0 gives bookmark 1.
      if (gdk_keymap_translate_keyboard_state(
              gdk_keymap_get_for_display(gtk_widget_get_display(editor->view_)),
              event->hardware_keycode, GdkModifierType(0), event->group, &plain, nullptr, nullptr,
              nullptr) &&
          plain >= GDK_KEY_0 && plain <= GDK_KEY_9) {
        const int number = static_cast<int>(plain - GDK_KEY_0);
        shift ? editor->ToggleBookmark(number) : editor->GotoBookmark(number);
        return TRUE;
      }
      // Shift is not tested here, because on many layouts plus is only reached with it.
      switch (event->keyval) {
        case GDK_KEY_equal:
        case GDK_KEY_plus:
        case GDK_KEY_KP_Add:
          editor->ZoomCode(1);
          return TRUE;
        case GDK_KEY_minus:
        case GDK_KEY_KP_Subtract:
          editor->ZoomCode(-1);
          return TRUE;
        default:
          break;
      }
      if (key == GDK_KEY_z) {
        shift ? editor->Redo() : editor->Undo();
        return TRUE;
      }
      if (key == GDK_KEY_y && !shift) {
        editor->Redo();
        return TRUE;
      }
      if (shift && (key == GDK_KEY_i || key == GDK_KEY_u)) {
        editor->ReplaceSelectedLines(key == GDK_KEY_i);
        return TRUE;
      }
      return FALSE;
    }
    // Combinations with Alt or Super, also together with Control, are left to the view and the
    // window.
    if (modifiers & ~GDK_SHIFT_MASK) return FALSE;
    // Ctrl+Shift+F would be the usual key, but a common input method takes it.
    if (event->keyval == GDK_KEY_F8 && !shift && editor->syntax_check_) {
      editor->FixChinesePunctuation();
      return TRUE;
    }
    // Shift+Tab often arrives as a key value of its own, ISO_Left_Tab. Taking both forms here
    // means the Tab cases below are without Shift.
    if (event->keyval == GDK_KEY_ISO_Left_Tab || (shift && event->keyval == GDK_KEY_Tab)) {
      editor->UnindentSelection();
      return TRUE;
    }
    const bool selection = gtk_text_buffer_get_has_selection(editor->Buffer());
    if (event->keyval == GDK_KEY_Tab && selection) {
      editor->IndentSelection();
      return TRUE;
    }
    // Keys that an input method is composing with are its own.
    if (shift || selection || editor->Composing()) return FALSE;
    switch (event->keyval) {
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
        editor->BreakLineKeepingIndent();
        return TRUE;
      case GDK_KEY_Tab:
        editor->IndentAtCaret();
        return TRUE;
      case GDK_KEY_BackSpace:
        // False lets the view do its ordinary Backspace.
        return editor->UnindentAtCaret();
      default:
        return FALSE;
    }
  });
}

// An empty preedit means that nothing is being composed any more, so KeyPressed takes Enter, Tab
// and Backspace again.
void TSynEdit::PreeditChanged(GtkTextView*, gchar* preedit, gpointer self) {
  static_cast<TSynEdit*>(self)->composing_ = preedit && *preedit;
}

// Reads the view rather than the model's bytes, so characters counted in the result match the
// steps of a text iterator.
std::string TSynEdit::ViewTextBeforeCaret() const {
  GtkTextIter caret, start;
  gtk_text_buffer_get_iter_at_mark(Buffer(), &caret, gtk_text_buffer_get_insert(Buffer()));
  start = caret;
  gtk_text_iter_set_line_offset(&start, 0);
  gchar* text = gtk_text_iter_get_text(&start, &caret);
  std::string before(text);
  g_free(text);
  return before;
}

// Typed as the pupil's own action, so that it is one undo step and every
// follower of the text sees it as typing.
void TSynEdit::TypeAtCaret(const std::string& text, int erase_before) {
  GtkTextBuffer* buffer = Buffer();
  // The delete and the insert each open a user action of their own; this outer pair joins them
  // into one.
  gtk_text_buffer_begin_user_action(buffer);
  if (erase_before > 0) {
    GtkTextIter caret, from;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    from = caret;
    // Counts characters, not bytes, and would run on into the line above, so callers must not ask
    // for more than stands before the caret.
    gtk_text_iter_backward_chars(&from, erase_before);
    gtk_text_buffer_delete_interactive(buffer, &from, &caret, TRUE);
  }
  if (!text.empty()) {
    gtk_text_buffer_insert_interactive_at_cursor(buffer, text.data(),
                                                 static_cast<gint>(text.size()), TRUE);
  }
  gtk_text_buffer_end_user_action(buffer);
  gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view_), gtk_text_buffer_get_insert(buffer));
}

void TSynEdit::BreakLineKeepingIndent() {
  const PythonLexState start =
      lex_states_ ? lex_states_->StartState(Caret().line) : PythonLexState::Code;
  // Break and indentation go in as one insert, and whatever followed the caret ends up behind the
  // new indentation.
  TypeAtCaret("\n" + IndentAfterBreak(ViewTextBeforeCaret(), start), 0);
}

void TSynEdit::IndentAtCaret() {
  TypeAtCaret(std::string(SpacesToNextLevel(Caret().column), ' '), 0);
}

bool TSynEdit::UnindentAtCaret() {
  const int remove = CharactersToUnindent(ViewTextBeforeCaret());
  // For 0 or 1 the ordinary Backspace does the job; for 4, four characters go in one undo step.
  if (remove <= 1) return false;
  TypeAtCaret("", remove);
  return true;
}

}  // namespace tavuno
