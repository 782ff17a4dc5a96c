/*
 * Runs the program's command-line modes. The first argument picks a command, and what follows it
 * goes to that command's handler, whose return value becomes the result. Setup and report read
 * their arguments in full before touching the disk: bad arguments print a usage line and give 2, a
 * caught AppError gives 1. An empty result means that no command was recognised, which is
 * different from a command that ended with 0.
 */
#include "window/class_commands.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "classroom/class_config.h"
#include "classroom/hand_in_command.h"
#include "classroom/setup_class.h"
#include "process/run_command.h"
#include "report/class_report.h"

namespace tavuno {
namespace {

constexpr char kSetupUsage[] = "用法：tavuno --setup-class 班级文件夹 [--group 教师用户组]";
constexpr char kReportUsage[] =
    "用法：tavuno --class-report [班级文件夹] [--output 报告.html] [--open]";
constexpr char kDefaultReport[] = "班级报告.html";
// The commands as the manual page has them, for whoever asks with --help.
constexpr char kUsage[] =
    "用法：\n"
    "  tavuno\n"
    "      打开 Tavuno 窗口，练习这个账户的习题。\n"
    "  tavuno --setup-class 班级文件夹 [--group 教师用户组]\n"
    "      建立或修复班级文件夹（exercises 和 progress）。\n"
    "  tavuno --class-report [班级文件夹] [--output 报告.html] [--open]\n"
    "      把学生交来的学习记录写成一页班级报告；--open 用浏览器打开它。\n"
    "  tavuno --class-folder\n"
    "      显示设置好的班级文件夹。\n"
    "  tavuno --help\n"
    "      显示这段说明。\n"
    "详见 man tavuno。\n";

int PrintClassFolder() {
  // The launcher reads this line; no class folder: nothing.
  if (const auto config = ReadClassConfig()) std::cout << config->folder << '\n';
  // The status is 0 with or without a folder, so a caller tells the two apart by whether a line
  // was printed.
  return 0;
}

int SetUpClass(const std::vector<std::string>& arguments) {
  std::optional<std::string> folder;
  std::optional<std::string> group;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // The option needs a value after it: as the last argument, "--group" falls through to the
    // usage error. The value is taken as it stands, and a repeated option overwrites the earlier
    // one, whereas a second folder is refused.
    if (arguments[i] == "--group" && i + 1 < arguments.size()) {
      group = arguments[++i];
    } else if (!folder && !arguments[i].starts_with("--")) {
      folder = arguments[i];
    } else {
      std::cerr << kSetupUsage << '\n';
      return 2;
    }
  }
  if (!folder) {
    std::cerr << kSetupUsage << '\n';
    return 2;
  }
  try {
    // A teacher may well type a folder relative to where they are.
    const std::string absolute = std::filesystem::absolute(*folder).lexically_normal().string();
    for (const std::string& line : SetUpClassFolder(absolute, group)) std::cout << line << '\n';
  } catch (const AppError& error) {
    std::cerr << "班级文件夹没有设置好：" << error.what() << '\n';
    return 1;
  }
  return 0;
}

// Opens the page in the browser; false when that fails.
bool OpenInBrowser(const std::string& page) {
  if (RunProgram({"xdg-open", page}).success) return true;
  std::cerr << "无法用 xdg-open 打开 " << page << "。\n";
  return false;
}

int ClassReport(const std::vector<std::string>& arguments) {
  std::optional<std::string> folder;
  std::optional<std::string> output;
  bool open = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--output" && i + 1 < arguments.size()) {
      output = arguments[++i];
    } else if (arguments[i] == "--open") {
      open = true;
    } else if (!folder && !arguments[i].starts_with("--")) {
      folder = arguments[i];
    } else {
      std::cerr << kReportUsage << '\n';
      return 2;
    }
  }
  if (!output) {
    // From the menu the current folder may be anywhere, even one the
    // teacher cannot write; the home folder is where they look for it.
    const char* home = std::getenv("HOME");
    // With --open and HOME=/home/a this gives /home/a/班级报告.html. Without --open, or when HOME is
    // unset or not absolute, the bare name lands in the current folder.
    output = open && home && home[0] == '/' ? std::string(home) + "/" + kDefaultReport
                                            : std::string(kDefaultReport);
  }
  // Worked out before the try block because the success message, the error page and the browser
  // all need this same path.
  const std::string page = std::filesystem::absolute(*output).lexically_normal().string();
  try {
    if (!folder) {
      const auto config = ReadClassConfig();
      if (!config) {
        throw AppError(
            "没有设置班级文件夹。请在 /etc/tavuno/class.conf 中写入一行 "
            "ClassFolder=班级文件夹，或者在命令中给出班级文件夹。");
      }
      // A folder given on the command line wins; the configuration is read only when there is
      // none.
      folder = config->folder;
    }
    const ClassStatistics statistics = WriteClassReport(*folder, page);
    std::cout << "已写好班级报告：" << page << "\n表格：" << CsvPathBeside(page) << "\n共 "
              << statistics.pupils.size() << " 名学生";
    // The counts extend one sentence. With 30 pupils, 2 suspect files and none skipped it ends "共
    // 30 名学生，2 个文件可疑（报告中列出）。"
    if (!statistics.suspect.empty()) {
      std::cout << "，" << statistics.suspect.size() << " 个文件可疑";
    }
    if (!statistics.skipped.empty()) {
      std::cout << "，" << statistics.skipped.size() << " 个文件没有计入";
    }
    if (!statistics.suspect.empty() || !statistics.skipped.empty()) std::cout << "（报告中列出）";
    std::cout << "。\n";
  } catch (const AppError& error) {
    std::cerr << "班级报告没有写好：" << error.what() << '\n';
    // Started from the menu there is no terminal to read this in.
    if (open) {
      // The error page goes where the report would have gone. If writing it fails too, that second
      // error is dropped, since the first is already on stderr, and the status stays 1.
      try {
        WriteClassReportError(page, error.what());
        OpenInBrowser(page);
      } catch (const AppError&) {
      }
    }
    return 1;
  }
  // A browser that does not start also gives 1, although the report is already written by then.
  if (open && !OpenInBrowser(page)) return 1;
  return 0;
}

}  // namespace

std::optional<int> RunClassCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view command = argv[1];
  // The argc check above keeps argv + 2 within range; with just a command the list is empty.
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--class-folder") return PrintClassFolder();
  if (command == "--setup-class") return SetUpClass(arguments);
  if (command == "--class-report") return ClassReport(arguments);
  if (command == kHandInOption) return RunHandInCommand(arguments);
  if (command == kReadBackOption) return RunReadBackCommand(arguments);
  return std::nullopt;
}

}  // namespace tavuno
