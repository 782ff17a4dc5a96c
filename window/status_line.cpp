#include "window/status_line.h"

namespace tavuno {

void StatusLine::ShowJudgement(StatusText text, std::vector<std::string> judged) {
  judgement_ = std::move(text);
  judged_ = std::move(judged);
  judged_lines_held_ = true;
}

void StatusLine::ShowCount(StatusText text) {
  count_ = std::move(text);
  // The count is newer than any judgement; a judgement left behind would
  // come back by an undo and hide the count.
  judgement_.reset();
  judged_.clear();
}

void StatusLine::EndCount() { count_.reset(); }

void StatusLine::ShowWait(StatusText text) { wait_ = std::move(text); }

void StatusLine::EndWait() { wait_.reset(); }

void StatusLine::Clear() {
  judgement_.reset();
  judged_.clear();
  count_.reset();
}

void StatusLine::LinesAre(const std::vector<std::string>& lines) {
  if (judgement_) judged_lines_held_ = lines == judged_;
}

StatusText StatusLine::Shown() const {
  if (wait_) return *wait_;
  if (judgement_ && judged_lines_held_) return *judgement_;
  if (count_) return *count_;
  return {};
}

std::string CheckWaitText(int seconds) { return "正在检查… " + std::to_string(seconds) + " 秒"; }

std::string AiWaitText(int seconds) { return "正在等 AI 回答… " + std::to_string(seconds) + " 秒"; }

}  // namespace tavuno
