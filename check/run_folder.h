#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavuno {

// The host side of one sandboxed run: a fresh folder with the program and
// an empty file for the harness's report. Removed with this object.
class RunFolder {
 public:
  // Writes `program` as main.py. With `owner`, hands the files to that user
  // (a sandbox entered as another user must be able to use them). Throws
  // AppError when they cannot be made.
  explicit RunFolder(std::string_view program, std::optional<unsigned> owner = std::nullopt);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& ProgramFile() const { return program_file_; }
  const std::string& ReportFile() const { return report_file_; }

  // The harness's report; empty when there is none. The program could have
  // written anything there: at most a report's worth is read, and only
  // from a regular file.
  std::string ReadReport() const;

 private:
  std::string top_;
  std::string program_file_;
  std::string report_file_;
};

}  // namespace tavuno
