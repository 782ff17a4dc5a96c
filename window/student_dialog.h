#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace tavuno {

// Who works at a shared PC this time.
struct StudentEntry {
  std::string student_id;
  std::string name;
};

// The widget names tests find the dialog's parts by.
inline constexpr const char* kStudentDialogName = "StudentDialog";
inline constexpr const char* kStudentIdEntryName = "StudentIdEntry";
inline constexpr const char* kStudentNameEntryName = "StudentNameEntry";
inline constexpr const char* kStudentIdHintName = "StudentIdHint";

// What the line under the entries says about the 学号 typed so far; empty
// when it will do.
std::string StudentIdHint(const std::string& student_id);

// Asks for 学号 and 姓名 in a small modal dialog. OK stays off until the
// 学号 will do, and the line under the entries says why. Nothing on Cancel
// or when the dialog is closed.
std::optional<StudentEntry> AskStudent(GtkWindow* parent);

}  // namespace tavuno
