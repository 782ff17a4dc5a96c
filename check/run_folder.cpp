/*
 * Makes a fresh temporary folder, puts files and folders into it and deletes the whole tree on
 * destruction, so returned paths are of use only while the object lives. Each item is created
 * first and then handed to the optional owner. A failure in either step throws CreateFileError.
 */
#include "check/run_folder.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/errors.h"

namespace tavuno {
namespace {

void HandTo(const std::string& path, std::optional<unsigned> owner) {
  // The one number serves as both user and group id; without an owner nothing changes.
  if (owner && chown(path.c_str(), *owner, *owner) != 0) throw CreateFileError(path);
}

void WriteFile(const std::string& path, std::string_view content, std::optional<unsigned> owner) {
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  file.close();
  if (!file) throw CreateFileError(path);
  HandTo(path, owner);
}

}  // namespace

RunFolder::RunFolder(std::optional<unsigned> owner) : owner_(owner) {
  GError* error = nullptr;
  gchar* top = g_dir_make_tmp("tavuno-check-XXXXXX", &error);
  if (!top) {
    g_clear_error(&error);
    throw CreateFileError(std::string(g_get_tmp_dir()) + "/tavuno-check-XXXXXX");
  }
  top_ = top;
  g_free(top);
  // A constructor that throws gets no destructor call, so the folder must be removed here.
  try {
    HandTo(top_, owner);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(top_, ignored);
    throw;
  }
}

RunFolder::RunFolder(std::string_view program, std::optional<unsigned> owner) : RunFolder(owner) {
  // Once the delegated constructor is done, this destructor removes the
  // folder should the program fail to be written.
  program_file_ = WriteBeside("main.py", program);
}

std::string RunFolder::WriteBeside(std::string_view name, std::string_view content) {
  const std::string path = top_ + "/" + std::string(name);
  WriteFile(path, content, owner_);
  return path;
}

std::string RunFolder::MakeFolderBeside(std::string_view name) {
  const std::string path = top_ + "/" + std::string(name);
  std::error_code failed;
  // An existing folder gives false with no error code, so a repeated name throws too.
  if (!std::filesystem::create_directory(path, failed) || failed) throw CreateFileError(path);
  HandTo(path, owner_);
  return path;
}

RunFolder::~RunFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(top_, ignored);
}

}  // namespace tavuno
