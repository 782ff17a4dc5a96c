/*
 * Tells from a file's metadata alone, without reading its contents, whether it is over the loading
 * limit, and words a size for the refusal message.
 */
#include "library/exercise_size.h"

#include <sys/stat.h>

#include <cstdio>

namespace tavuno {

std::string ReadableFileSize(std::uintmax_t bytes) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  double amount = static_cast<double>(bytes) / kMegabyte;
  const char* unit = "MB";
  // Rounded the way it is printed, so that 1023.96 MB reads "1.0 GB", not
  // "1024.0 MB".
  if (amount >= 1023.95) {
    amount /= 1024.0;
    unit = "GB";
  }
  // Even the largest 64-bit count fits: it prints as "17179869184.0 GB".
  char text[48];
  std::snprintf(text, sizeof text, "%.1f %s", amount, unit);
  return text;
}

std::string ExerciseTooLargeMessage(std::uintmax_t bytes) {
  return "这道习题的文件太大了（" + ReadableFileSize(bytes) + "），没有装入。";
}

std::optional<std::uintmax_t> OversizedExerciseFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  // Exactly 8388608 bytes still passes; one byte more is returned.
  if (size <= kExerciseSizeLimit) return std::nullopt;
  return size;
}

}  // namespace tavuno
