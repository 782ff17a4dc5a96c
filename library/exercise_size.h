#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavuno {

// The largest exercise file that is loaded. A pupil's program is a few
// kilobytes; the editor needs many times a file's size in memory to show
// it, so a file far beyond any program is refused instead.
inline constexpr std::uintmax_t kExerciseSizeLimit = 8 * 1024 * 1024;

// A size as a pupil reads it: megabytes (of 1024 × 1024 bytes, as file
// managers count them) with one decimal, "8.0 MB"; gigabytes from 1024 MB on.
std::string ReadableFileSize(std::uintmax_t bytes);

// The message that an exercise file of `bytes` was not loaded.
std::string ExerciseTooLargeMessage(std::uintmax_t bytes);

// The size of the file at `path` (links followed) when it is larger than
// kExerciseSizeLimit; nothing when it is within the limit or cannot be
// looked at, so that loading reports those cases itself.
std::optional<std::uintmax_t> OversizedExerciseFile(const std::string& path);

}  // namespace tavuno
