#include "check/run_folder.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "base/errors.h"
#include "check/sandbox_command.h"

namespace tavuno {
namespace {

void HandTo(const std::string& path, std::optional<unsigned> owner) {
  if (owner && chown(path.c_str(), *owner, *owner) != 0) throw CreateFileError(path);
}

void WriteFile(const std::string& path, std::string_view content, std::optional<unsigned> owner) {
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  file.close();
  if (!file) throw CreateFileError(path);
  HandTo(path, owner);
}

}  // namespace

RunFolder::RunFolder(std::string_view program, std::optional<unsigned> owner) {
  GError* error = nullptr;
  gchar* top = g_dir_make_tmp("tavuno-check-XXXXXX", &error);
  if (!top) {
    g_clear_error(&error);
    throw CreateFileError(std::string(g_get_tmp_dir()) + "/tavuno-check-XXXXXX");
  }
  top_ = top;
  g_free(top);
  try {
    HandTo(top_, owner);
    program_file_ = top_ + "/main.py";
    report_file_ = top_ + "/report.json";
    WriteFile(program_file_, program, owner);
    WriteFile(report_file_, {}, owner);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(top_, ignored);
    throw;
  }
}

RunFolder::~RunFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(top_, ignored);
}

std::string RunFolder::ReadReport() const {
  const int fd = open(report_file_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string report;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    std::array<char, 65536> buffer{};
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
      report.append(buffer.data(), static_cast<std::size_t>(got));
      if (report.size() > static_cast<std::size_t>(kFileSizeBytes)) break;
    }
  }
  close(fd);
  return report;
}

}  // namespace tavuno
