/*
 * Turns the words after --class-report into a report page and an exit status. The options are read
 * first, then the page's path is made absolute, then the folder is chosen and the report written;
 * the browser comes last. Wrong usage ends with 2 before anything is written, and an AppError from
 * finding the folder or writing the page ends with 1.
 */
#include "teacher/class_report_command.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "base/errors.h"
#include "classroom/class_config.h"
#include "process/run_command.h"
#include "report/class_report.h"
#include "teacher/command_options.h"
#include "teacher/command_usage.h"
#include "teacher/refused_command.h"

namespace tavuno {
namespace {

constexpr char kReportUsage[] =
    "用法：tavuno --class-report [班级文件夹] [--output 报告.html] [--open]";
constexpr char kDefaultReport[] = "班级报告.html";

// Opens the page in the browser; false when that fails.
bool OpenInBrowser(const std::string& page) {
  if (RunProgram({"xdg-open", page}).success) return true;
  std::cerr << "无法用 xdg-open 打开 " << page << "。\n";
  return false;
}

// Throws instead of returning an empty name, so a missing setting reaches the same handler as a
// failed write.
std::string ConfiguredClassFolder() {
  const auto config = ReadClassConfig();
  if (!config) {
    throw AppError(
        "没有设置班级文件夹。请在 /etc/tavuno/class.conf 中写入一行 "
        "ClassFolder=班级文件夹，或者在命令中给出班级文件夹。");
  }
  return config->folder;
}

void PrintWritten(const std::string& page, const ClassStatistics& statistics) {
  std::cout << "已写好班级报告：" << page << "\n表格：" << CsvPathBeside(page) << "\n共 "
            << statistics.pupils.size() << " 名学生";
  if (!statistics.suspect.empty()) {
    std::cout << "，" << statistics.suspect.size() << " 个文件可疑";
  }
  if (!statistics.skipped.empty()) {
    std::cout << "，" << statistics.skipped.size() << " 个文件没有计入";
  }
  // One remark serves both counts: 2 suspect and 1 skipped file give two numbers, then a single
  // pair of brackets.
  if (!statistics.suspect.empty() || !statistics.skipped.empty()) std::cout << "（报告中列出）";
  std::cout << "。\n";
}

}  // namespace

int RunClassReportCommand(const std::vector<std::string>& arguments) {
  std::optional<std::string> output;
  bool open = false;
  CommandOptions options;
  options.AddValue("output", output);
  options.AddFlag("open", open);
  const ParsedOptions parsed = options.Parse(arguments);
  if (!parsed.refusal.empty()) return RefuseCommand(parsed.refusal, kReportUsage);
  if (parsed.help) {
    std::cout << kCommandUsage;
    return 0;
  }
  if (parsed.words.size() > 1) return RefuseCommand("", kReportUsage);

  if (!output) {
    // From the menu the current folder may be anywhere, even one the
    // teacher cannot write; the home folder is where they look for it.
    const char* home = std::getenv("HOME");
    // With --open and HOME=/home/a this is /home/a/班级报告.html; without --open, or with a relative
    // HOME, the bare name falls in the current folder.
    output = open && home && home[0] == '/' ? std::string(home) + "/" + kDefaultReport
                                            : std::string(kDefaultReport);
  }
  const std::string page = std::filesystem::absolute(*output).lexically_normal().string();
  try {
    const std::string folder =
        parsed.words.empty() ? ConfiguredClassFolder() : parsed.words.front();
    PrintWritten(page, WriteClassReport(folder, page));
  } catch (const AppError& error) {
    std::cerr << "班级报告没有写好：" << error.what() << '\n';
    // Started from the menu there is no terminal to read this in.
    if (open) {
      try {
        // The error page takes the report's own path. Should writing it fail as well, standard
        // error already has the message and the status stays 1.
        WriteClassReportError(page, error.what());
        OpenInBrowser(page);
      } catch (const AppError&) {
      }
    }
    return 1;
  }
  if (open && !OpenInBrowser(page)) return 1;
  return 0;
}

}  // namespace tavuno
