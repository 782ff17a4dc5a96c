/*
 * Builds the settings for the two kinds of progress record, the account's own and one per student
 * id. They differ in file name, in hand-in name and in read_back, which only the student's
 * settings turn on here. The id goes into the path as it stands; IsValidStudentId is the test of
 * whether it fits there.
 */
#include "classroom/pupil_record.h"

#include <glib.h>

namespace tavuno {

std::string RecordFolder() { return std::string(g_get_user_data_dir()) + "/tavuno"; }

bool IsValidStudentId(std::string_view student_id) {
  if (student_id.empty() || student_id.size() > kLongestStudentId) return false;
  // g_ascii_isalnum ignores the locale and refuses each byte of a multi-byte character, as well as
  // '/', '.' and '-'.
  for (const char c : student_id)
    if (!g_ascii_isalnum(c)) return false;
  return true;
}

RecorderSettings AccountRecorderSettings(const std::string& record_folder,
                                         const std::string& account,
                                         const std::optional<std::string>& class_folder) {
  RecorderSettings settings;
  settings.record_path = record_folder + "/progress.sqlite3";
  settings.pupil.account = account;
  settings.class_folder = class_folder;
  settings.hand_in_name = account;
  return settings;
}

RecorderSettings StudentRecorderSettings(const std::string& record_folder,
                                         const std::string& account, const std::string& student_id,
                                         const std::string& name,
                                         const std::optional<std::string>& class_folder) {
  RecorderSettings settings;
  // The id "2024a" gives progress-2024a.sqlite3, which cannot clash with the account's own
  // progress.sqlite3.
  settings.record_path = record_folder + "/progress-" + student_id + ".sqlite3";
  settings.pupil = {account, student_id, name};
  settings.class_folder = class_folder;
  settings.hand_in_name = student_id;
  settings.read_back = true;
  return settings;
}

}  // namespace tavuno
