/*
 * Builds the longer or variable interface texts: the installation guide as one string per line,
 * and messages put together from counts, a title or the teacher's lines.
 */
#include "window/design_texts.h"

namespace tavuno {

std::vector<std::string> InstallationGuide() {
  // The gaps line up the commands: counting a Chinese character as two columns, name and gap make
  // 15, as in python3 (7 + 8), 图形库 (6 + 9) and idle (4 + 11).
  const auto blanks = [](std::size_t count) { return std::string(count, ' '); };
  return {
      "",
      "",
      blanks(11) + "【安装说明】",
      "",
      "1、安装python3" + blanks(8) + "打开终端 运行 sudo apt-get install python3",
      "",
      "2、安装图形库" + blanks(9) + "打开终端 运行 sudo apt-get install python3-tk",
      "",
      "3、安装idle" + blanks(11) + "打开 终端 运行" + blanks(2) + "sudo apt-get install idle",
      "",
      "4、安装pyzo" + blanks(11) + "打开 终端 运行 sudo apt-get install pyzo ",
      "",
      "5、安装thonny" + blanks(9) + "打开 终端 运行" + blanks(2) + "sudo apt-get install thonny",
      "",
      " 其中 idle 、pyzo 、thonny 均为编辑器，可以根据自己的喜好选择安装使用！",
  };
}

std::string AiNotSetUpMessage(const std::string& teacher_lines) {
  // The conversion to std::string is needed because two character arrays cannot be joined with +.
  return std::string(kAiNotSetUpSentence) + "\n\n" + teacher_lines;
}

std::string BlankCheckCaption(int right, int checked) {
  return "Tavuno — 已填对 " + std::to_string(right) + " / " + std::to_string(checked) + " 行";
}

std::string BlankCountStatus(int right, int checked) {
  return "已填对 " + std::to_string(right) + " / " + std::to_string(checked) + " 行";
}

std::string ReplaceExerciseQuestion(const std::string& title) {
  return "已经有叫「" + title + "」的练习了。要用现在的程序替换它吗？";
}

}  // namespace tavuno
