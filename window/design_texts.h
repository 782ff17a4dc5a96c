#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// The installation guide that the visible editor shows at start.
std::vector<std::string> InstallationGuide();

// What the reference copy holds before anything is loaded: the design's
// text of the hidden editor.
inline constexpr char kReferenceAtStart[] = "SynEdit1";

// The window's title while blanks are checked: how many of the checked
// lines are filled in right.
std::string BlankCheckCaption(int right, int checked);

// What the box says first when AI code cannot ask the service: the pupil
// cannot mend the settings, but can fetch someone who can.
inline constexpr char kAiNotSetUpSentence[] = "AI 云代码还没有设置好，请老师帮忙设置。";

// The status line's news when the record has not reached the class folder
// several times in a row: the pupil cannot mend the share, the teacher can.
inline constexpr char kHandInFailingSentence[] = "作业没能交到班级文件夹，请告诉老师。";

// The box shown when the AI settings are missing or refused: the sentence
// for the pupil, then the settings' own message for the teacher.
std::string AiNotSetUpMessage(const std::string& teacher_lines);

// One short sentence on what a control does, shown while the pointer rests
// on it; `control` is the control's design name.
struct ControlHint {
  std::string_view control;
  std::string_view text;
};

inline constexpr ControlHint kControlHints[] = {
    {"Button2", "用右上角选的编辑器运行完整的程序，挖掉的空会先补回去"},
    {"Button1", "把编辑器里的程序用上面的题目名保存成习题"},
    {"Button3", "把上面这个题目名的习题放进回收站"},
    {"Button4", "把代码里随机挑出的数字换成 □，请你填回去"},
    {"Button5", "把代码里随机挑出的字母换成 □，请你填回去"},
    {"Button6", "把代码里随机挑出的关键字换成 □，请你填回去"},
    {"Button7", "用右上角选的编辑器打开你填好的程序，自己运行、找错"},
    {"Button9", "请 AI 按上面的题目名写一个程序，放进编辑器"},
    {"Button10", "运行你的程序，和参考程序比一比，看看结果一样不一样"},
    {"ComboBox1", "选一个编辑器，运行和调试代码时用它打开程序"},
};

// The same count in the status line under the editor, and what it says once
// every checked line is right.
std::string BlankCountStatus(int right, int checked);
inline constexpr char kAllBlanksRight[] = "全部填对了！按 F5 检查运行结果";

// A blank click that found nothing to blank: the drawn digits, letters or
// keyword are not in the code.
inline constexpr char kNothingBlanked[] = "这次没有挖出空，再点一次试试";

// Save under the title of an exercise that the editor's work did not come
// from.
std::string ReplaceExerciseQuestion(const std::string& title);

}  // namespace tavuno
