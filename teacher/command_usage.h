#pragma once

namespace tavuno {

// The commands as the manual page has them, for whoever asks with --help.
inline constexpr char kCommandUsage[] =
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

}  // namespace tavuno
