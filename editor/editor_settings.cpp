/*
 * Loads and saves the code's font size as one integer in a GKeyFile. An empty path means there is
 * nowhere to keep it: loading gives the design's size and saving reports false.
 */
#include "editor/editor_settings.h"

#include <glib.h>

#include <cstdlib>

#include "base/account_config.h"
#include "editor/model/code_zoom.h"

namespace tavuno {
namespace {

constexpr char kGroup[] = "Editor";
constexpr char kFontSizeKey[] = "CodeFontSize";

}  // namespace

std::string EditorSettingsFilePath() { return AccountConfigFile("editor.conf"); }

int LoadCodeFontSize(const std::string& path) {
  if (path.empty()) return kDesignCodeFontSize;
  GKeyFile* file = g_key_file_new();
  int size = kDesignCodeFontSize;
  if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
    GError* error = nullptr;
    const int stored = g_key_file_get_integer(file, kGroup, kFontSizeKey, &error);
    // A failed read returns 0, so the error, not the number, tells a missing or malformed value
    // from a stored one.
    if (!error) size = UsableCodeFontSize(stored);
    g_clear_error(&error);
  }
  g_key_file_free(file);
  return size;
}

bool SaveCodeFontSize(const std::string& path, int size) {
  if (path.empty()) return false;
  GKeyFile* file = g_key_file_new();
  // What else the file holds stays, comments too.
  g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  // When there is no file yet, the load has failed and this creates the group and key.
  g_key_file_set_integer(file, kGroup, kFontSizeKey, size);
  gsize length = 0;
  gchar* data = g_key_file_to_data(file, &length, nullptr);
  g_key_file_free(file);
  gchar* folder = g_path_get_dirname(path.c_str());
  GError* error = nullptr;
  // The folder must exist first, as the temporary file is written in it; if it can't be made, the
  // write is skipped.
  const bool saved = g_mkdir_with_parents(folder, 0700) == 0 &&
                     g_file_set_contents(path.c_str(), data, static_cast<gssize>(length), &error);
  if (error) g_warning("the code's font size was not kept: %s", error->message);
  g_clear_error(&error);
  g_free(folder);
  g_free(data);
  return saved;
}

}  // namespace tavuno
