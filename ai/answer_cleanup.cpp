#include "ai/answer_cleanup.h"

#include <array>
#include <utility>

#include "base/line_breaks.h"
#include "base/line_trim.h"

namespace tavuno {
namespace {

struct Replacement {
  std::string_view find;
  std::string_view replace_with;
};

constexpr std::array<Replacement, 9> kUnescapeSteps{{
    {"\\n", "\r\n"},
    {"data: [DONE]", "'''"},
    {"\\\"", "\""},
    {"`", "'"},
    {"\\\\t", "\\t"},
    {"\\u003c", "<"},
    {"\\u003e", ">"},
    {"'''python", "'''"},
    {"\\\\", "."},
}};

void ReplaceAll(const std::string& text, Replacement step, std::string& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t found = text.find(step.find); found != std::string::npos;
       found = text.find(step.find, from)) {
    out.append(text, from, found - from);
    out += step.replace_with;
    from = found + step.find.size();
  }
  out.append(text, from, std::string::npos);
}

bool StartsAnOrCommaLine(std::string_view trimmed) {
  auto lower = [](char byte) { return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte; };
  if (trimmed.empty()) return false;
  if (trimmed[0] == ',') return true;
  return trimmed.size() >= 2 && lower(trimmed[0]) == 'o' && lower(trimmed[1]) == 'r';
}

}  // namespace

std::string UnescapeAnswer(std::string_view text) {
  std::string current(text);
  std::string next;
  for (const Replacement& step : kUnescapeSteps) {
    ReplaceAll(current, step, next);
    std::swap(current, next);
  }
  return current;
}

std::vector<std::string> RemoveBlankLines(std::vector<std::string> lines) {
  std::erase_if(lines, [](const std::string& line) { return IsBlankLine(line); });
  return lines;
}

std::vector<std::string> JoinContinuedLines(std::vector<std::string> lines,
                                            std::string_view end_characters) {
  std::vector<std::string> joined;
  joined.reserve(lines.size());
  std::size_t next = 0;
  while (next < lines.size()) {
    std::string& line = lines[next];
    const bool continued =
        !line.empty() && end_characters.find(line.back()) != std::string_view::npos;
    if (continued && next + 1 < lines.size()) {
      line += lines[next + 1];
      next += 2;
    } else {
      next += 1;
    }
    joined.push_back(std::move(line));
  }
  return joined;
}

std::vector<std::string> JoinOrCommaLines(std::vector<std::string> lines) {
  if (lines.empty()) return lines;
  // Going up from the end, each joined line ends a run [first, last] of
  // original lines that ends up as one line. A joined line is tested by the
  // start of its trimmed text, which is the start of its own first line
  // unless that line is blank; a blank line with lines joined to it shows
  // the start of the line joined to it, which began with "or" or a comma.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t last = lines.size() - 1;
  for (std::size_t i = lines.size() - 1; i >= 1; --i) {
    std::string_view trimmed = TrimLine(lines[i]);
    const bool joins = trimmed.empty() ? i < last : StartsAnOrCommaLine(trimmed);
    if (!joins) {
      runs.emplace_back(i, last);
      last = i - 1;
    }
  }
  runs.emplace_back(0, last);

  std::vector<std::string> joined;
  joined.reserve(runs.size());
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    std::string line = std::move(lines[run->first]);
    for (std::size_t i = run->first + 1; i <= run->second; ++i) {
      line += ' ';
      line += lines[i];
    }
    joined.push_back(std::move(line));
  }
  return joined;
}

std::string CleanAnswer(const std::vector<std::string>& fragment_lines) {
  // The replacements neither find nor insert a line break other than the CR
  // LF of the first one, so running all nine before splitting is the same as
  // splitting after the first and replacing in the lines.
  std::vector<std::string> lines = SplitFileText(UnescapeAnswer(JoinLines(fragment_lines)));
  lines = RemoveBlankLines(std::move(lines));
  lines = JoinContinuedLines(std::move(lines), kAnswerContinuationEnds);
  lines = JoinOrCommaLines(std::move(lines));
  return JoinLines(lines);
}

std::vector<std::string> ProgramLinesFromAnswer(std::string_view answer_text) {
  return JoinContinuedLines(SplitEditorText(answer_text), kProgramContinuationEnds);
}

}  // namespace tavuno
