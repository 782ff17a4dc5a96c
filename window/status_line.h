#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavuno {

enum class StatusTone { kPlain, kGood, kBad };

struct StatusText {
  std::string text;
  StatusTone tone = StatusTone::kPlain;
  friend bool operator==(const StatusText&, const StatusText&) = default;
};

// What the line under the editor says, kept from ever speaking of a text
// the editor no longer holds. A judgement (a verdict, or what a click found)
// speaks of the lines it judged and shows only while the editor holds those
// lines again; the blank check's count follows the pupil's edits by itself
// and shows while that check runs. Of the two the newer shows. A wait in
// progress covers both until it ends.
class StatusLine {
 public:
  void ShowJudgement(StatusText text, std::vector<std::string> judged);
  void ShowCount(StatusText text);
  void EndCount();
  void ShowWait(StatusText text);
  void EndWait();
  // The editor holds other work (another exercise, an AI answer): nothing
  // said before speaks of it, even where its text is the same.
  void Clear();
  // Each new text of the editor.
  void LinesAre(const std::vector<std::string>& lines);

  StatusText Shown() const;

 private:
  std::optional<StatusText> judgement_;
  // The lines the judgement speaks of, and whether the editor holds them.
  std::vector<std::string> judged_;
  bool judged_lines_held_ = false;
  std::optional<StatusText> count_;
  std::optional<StatusText> wait_;
};

// What the line says while the pupil waits, `seconds` into the wait.
std::string CheckWaitText(int seconds);
std::string AiWaitText(int seconds);

}  // namespace tavuno
