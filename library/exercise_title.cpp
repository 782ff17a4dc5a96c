#include "library/exercise_title.h"

#include "library/replace_file.h"

namespace tavuno {

std::optional<std::string> ExerciseTitleProblem(const std::string& title) {
  if (title.empty()) return "题目名是空的，请先在上面的框里写一个题目名。";
  if (title == "." || title == "..") {
    return "题目名不能只是“.”或“..”，它们代表文件夹，请换一个题目名。";
  }
  if (title.find('/') != std::string::npos) {
    return "题目名里不能有“/”，它会被当成文件夹的分隔符，请把它去掉。";
  }
  // The list never shows such a name, and it is cleared away as a leftover.
  if (title.starts_with(kTemporaryFilePrefix)) {
    return "题目名不能以“.tavuno-save-”开头，这是保存时用的临时文件名，请换一个题目名。";
  }
  // The file name would end at the zero byte and name some other exercise.
  if (title.find('\0') != std::string::npos) {
    return "题目名里有看不见的特殊字符，请把它删掉再试。";
  }
  return std::nullopt;
}

}  // namespace tavuno
