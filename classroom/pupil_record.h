#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "classroom/progress_recorder.h"

namespace tavuno {

// Where this account keeps its records: $XDG_DATA_HOME/tavuno, or
// ~/.local/share/tavuno when that is not set.
std::string RecordFolder();

// A 学号 names the pupil's file in the class folder: 1 to 32 ASCII digits
// and letters, nothing that could lead to another file.
inline constexpr std::size_t kLongestStudentId = 32;
bool IsValidStudentId(std::string_view student_id);

// The account's own record, progress.sqlite3, handed in under the account's
// name when there is a class folder.
RecorderSettings AccountRecorderSettings(const std::string& record_folder,
                                         const std::string& account,
                                         const std::optional<std::string>& class_folder);

// On a shared PC, one record per 学号 (progress-<学号>.sqlite3), handed in
// under the 学号; what the pupil handed in before comes back first.
RecorderSettings StudentRecorderSettings(const std::string& record_folder,
                                         const std::string& account, const std::string& student_id,
                                         const std::string& name,
                                         const std::optional<std::string>& class_folder);

}  // namespace tavuno
