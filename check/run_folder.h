#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavuno {

// The host side of one sandboxed program: a fresh folder holding only the
// program. Removed with this object.
class RunFolder {
 public:
  // Writes `program` as main.py. With `owner`, hands the folder and file to
  // that user (a sandbox entered as another user must be able to use them).
  // Throws AppError when they cannot be made.
  explicit RunFolder(std::string_view program, std::optional<unsigned> owner = std::nullopt);
  // An empty folder, handed to `owner` as above.
  explicit RunFolder(std::optional<unsigned> owner);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& ProgramFile() const { return program_file_; }
  // Writes another file, named `name`, beside the program, as the program
  // was written; returns its path. Throws AppError when it cannot.
  std::string WriteBeside(std::string_view name, std::string_view content);
  // Makes a folder beside the program, handed to the owner; returns its
  // path. Throws AppError when it cannot.
  std::string MakeFolderBeside(std::string_view name);

 private:
  std::optional<unsigned> owner_;
  std::string top_;
  std::string program_file_;
};

}  // namespace tavuno
