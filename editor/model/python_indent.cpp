#include "editor/model/python_indent.h"

#include <vector>

namespace tavuno {
namespace {

std::size_t LeadingWhite(std::string_view line) {
  std::size_t white = 0;
  while (white < line.size() && (line[white] == ' ' || line[white] == '\t')) ++white;
  return white;
}

bool IsWhite(char c) { return c == ' ' || c == '\t'; }

// True when the code of the line ends with a colon outside strings and
// comments.
bool EndsBlockHead(std::string_view line, PythonLexState start) {
  std::vector<TokenSpan> spans;
  const PythonLexState end = LexPythonLine(line, start, &spans);
  // Still inside a string at the end: no code ends here.
  if (end != PythonLexState::Code) return false;
  std::size_t code_end = line.size();
  if (!spans.empty() && spans.back().kind == PythonToken::Comment) {
    code_end = static_cast<std::size_t>(spans.back().start);
  }
  while (code_end > 0 && IsWhite(line[code_end - 1])) --code_end;
  if (code_end == 0 || line[code_end - 1] != ':') return false;
  // The colon must not close a string that began on this line.
  for (const TokenSpan& span : spans) {
    if (span.kind == PythonToken::String &&
        static_cast<std::size_t>(span.start + span.length) >= code_end &&
        static_cast<std::size_t>(span.start) < code_end) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string IndentAfterBreak(std::string_view before_caret, PythonLexState start) {
  std::string indent(before_caret.substr(0, LeadingWhite(before_caret)));
  if (start == PythonLexState::Code && EndsBlockHead(before_caret, start)) {
    indent.append(kIndentLevel, ' ');
  }
  return indent;
}

int SpacesToNextLevel(int column) { return kIndentLevel - column % kIndentLevel; }

int CharactersToUnindent(std::string_view before_caret) {
  if (before_caret.empty() || before_caret.find_first_not_of(' ') != before_caret.npos) return 1;
  const int column = static_cast<int>(before_caret.size());
  return column % kIndentLevel == 0 ? kIndentLevel : column % kIndentLevel;
}

}  // namespace tavuno
