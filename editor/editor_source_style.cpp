#include "editor/editor_source_style.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/model/block_indent.h"

namespace tavuno {
namespace {

// The same tab stops as the plain text view's.
constexpr guint kTabWidth = 8;

// Moving lines and words, changing case and numbers, completion: none is
// the editor's, and each would be a key the pupil hits by chance.
void KeepOnlyUndoKeyBindings(GtkSourceView* view) {
  static bool done = false;
  if (done) return;
  done = true;
  GtkBindingSet* bindings = gtk_binding_set_by_class(GTK_SOURCE_VIEW_GET_CLASS(view));
  std::vector<std::pair<guint, GdkModifierType>> others;
  for (GtkBindingEntry* entry = bindings->entries; entry; entry = entry->set_next) {
    const std::string signal = entry->signals ? entry->signals->signal_name : "";
    if (signal != "undo" && signal != "redo") others.emplace_back(entry->keyval, entry->modifiers);
  }
  for (auto [key, modifiers] : others) gtk_binding_entry_remove(bindings, key, modifiers);
}

// share/tavuno/`name` in the program's folder and the two above it.
std::vector<std::string> DataFolders(const char* name) {
  std::vector<std::string> folders;
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  if (!self) return folders;
  gchar* folder = g_path_get_dirname(self);
  g_free(self);
  for (int up = 0; up < 3; ++up) {
    gchar* data = g_build_filename(folder, "share", "tavuno", name, nullptr);
    folders.emplace_back(data);
    g_free(data);
    gchar* parent = g_path_get_dirname(folder);
    g_free(folder);
    folder = parent;
  }
  g_free(folder);
  return folders;
}

// A null-terminated list of the strings, alive as long as `strings`.
std::vector<gchar*> SearchPath(std::vector<std::string>& strings) {
  std::vector<gchar*> path;
  for (std::string& folder : strings) path.push_back(folder.data());
  path.push_back(nullptr);
  return path;
}

// The files of GtkSourceView's own that our language builds on, and the
// schema it checks every language against.
constexpr const char* kSystemLanguageFiles[] = {"python3.lang", "python.lang", "def.lang",
                                                "language2.rng"};

// A folder in the account's cache with links to just those files, made
// once. A manager reads the head of every language file in its folders at
// its first lookup: GtkSourceView's own folder holds some 150, which cost
// the start several milliseconds. Empty when the folder cannot be made.
std::string FewSystemLanguages(const gchar* const* system) {
  gchar* made = g_build_filename(g_get_user_cache_dir(), "tavuno", "gtksourceview-4", nullptr);
  std::string folder = made;
  g_free(made);
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return "";
  for (const char* name : kSystemLanguageFiles) {
    std::string found;
    for (int i = 0; system && system[i] && found.empty(); ++i) {
      gchar* path = g_build_filename(system[i], name, nullptr);
      if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) found = path;
      g_free(path);
    }
    if (found.empty()) return "";
    gchar* link = g_build_filename(folder.c_str(), name, nullptr);
    gchar* target = g_file_read_link(link, nullptr);
    const bool current = target && found == target;
    g_free(target);
    if (!current) {
      g_unlink(link);
      if (symlink(found.c_str(), link) != 0) {
        g_free(link);
        return "";
      }
    }
    g_free(link);
  }
  return folder;
}

}  // namespace

GtkSourceLanguage* TavunoPython() {
  // Our language refers to GtkSourceView's Python 3, found where
  // GtkSourceView looks by default.
  static GtkSourceLanguageManager* manager = [] {
    GtkSourceLanguageManager* made = gtk_source_language_manager_new();
    std::vector<std::string> folders = DataFolders("language-specs");
    const gchar* const* system =
        gtk_source_language_manager_get_search_path(gtk_source_language_manager_get_default());
    const std::string few = FewSystemLanguages(system);
    if (!few.empty()) {
      folders.push_back(few);
    } else {
      for (int i = 0; system && system[i]; ++i) folders.emplace_back(system[i]);
    }
    gtk_source_language_manager_set_search_path(made, SearchPath(folders).data());
    return made;
  }();
  return gtk_source_language_manager_get_language(manager, "tavuno-python");
}

void UseEditorSourceSettings(GtkSourceView* view) {
  gtk_source_view_set_highlight_current_line(view, FALSE);
  gtk_source_view_set_auto_indent(view, FALSE);
  gtk_source_view_set_indent_on_tab(view, FALSE);
  gtk_source_view_set_insert_spaces_instead_of_tabs(view, TRUE);
  gtk_source_view_set_indent_width(view, kBlockIndentWidth);
  gtk_source_view_set_tab_width(view, kTabWidth);
  gtk_source_view_set_smart_backspace(view, FALSE);
  gtk_source_view_set_smart_home_end(view, GTK_SOURCE_SMART_HOME_END_DISABLED);
  GtkSourceBuffer* buffer = GTK_SOURCE_BUFFER(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)));
  gtk_source_buffer_set_highlight_matching_brackets(buffer, FALSE);
  KeepOnlyUndoKeyBindings(view);
}

GtkSourceStyleScheme* TavunoStyleScheme() {
  // The program's own manager: a scheme of the same name in the user's
  // folders must not change the design.
  static GtkSourceStyleSchemeManager* manager = [] {
    GtkSourceStyleSchemeManager* made = gtk_source_style_scheme_manager_new();
    std::vector<std::string> folders = DataFolders("styles");
    gtk_source_style_scheme_manager_set_search_path(made, SearchPath(folders).data());
    return made;
  }();
  return gtk_source_style_scheme_manager_get_scheme(manager, "tavuno");
}

void ColourAsPython(GtkSourceBuffer* buffer) {
  GtkSourceStyleScheme* scheme = TavunoStyleScheme();
  GtkSourceLanguage* python = TavunoPython();
  if (!scheme || !python) {
    g_warning(
        "the editor's colours are not in share/tavuno (styles/tavuno.xml, "
        "language-specs/tavuno-python.lang)");
    return;
  }
  gtk_source_buffer_set_style_scheme(buffer, scheme);
  gtk_source_buffer_set_language(buffer, python);
  gtk_source_buffer_set_highlight_syntax(buffer, TRUE);
}

}  // namespace tavuno
