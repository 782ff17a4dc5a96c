/*
 * Finds the bracket at the caret and scans line by line, towards the side where its partner must
 * be, until that partner or the bound is reached. Each line is lexed from its own start state and
 * its strings and comments are blanked, so the scan itself needs to look only at characters. The
 * nesting depth carries over from line to line, so lines must be scanned in order away from the
 * caret.
 */
#include "editor/model/bracket_match.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace tavuno {
namespace {

constexpr std::string_view kOpening = "([{";
constexpr std::string_view kClosing = ")]}";

// One line's text with the byte ranges where brackets count.
class CodeLine {
 public:
  CodeLine(std::string text, PythonLexState start) : text_(std::move(text)) {
    std::vector<TokenSpan> spans;
    LexPythonLine(text_, start, &spans);
    for (const TokenSpan& span : spans) {
      if (span.kind == PythonToken::String || span.kind == PythonToken::Comment) {
        for (int i = span.start; i < span.start + span.length; ++i) {
          // One blank for each byte, so indexes in the blanked text still hold in the line.
          text_[static_cast<std::size_t>(i)] = ' ';
        }
      }
    }
  }
  // The text with strings and comments blanked out.
  const std::string& Code() const { return text_; }

 private:
  std::string text_;
};

bool IsBracket(char c) {
  return kOpening.find(c) != std::string_view::npos || kClosing.find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::pair<TextPoint, TextPoint>> FindBracketPair(const LineSource& line_at,
                                                               int line_count,
                                                               const StartStateSource& start_state,
                                                               TextPoint caret,
                                                               BracketSearchBound bound) {
  if (caret.line < 0 || caret.line >= line_count) return std::nullopt;
  CodeLine here(line_at(caret.line), start_state(caret.line));
  const std::string& code = here.Code();
  TextPoint at = caret;
  const auto bracket_at = [&](int i) {
    return i >= 0 && i < static_cast<int>(code.size()) &&
           IsBracket(code[static_cast<std::size_t>(i)]);
  };
  if (!bracket_at(at.index)) {
    if (!bracket_at(at.index - 1)) return std::nullopt;
    --at.index;
  }
  const char bracket = code[static_cast<std::size_t>(at.index)];
  const auto opening_at = kOpening.find(bracket);
  const bool forward = opening_at != std::string_view::npos;
  const char partner = forward ? kClosing[opening_at] : kOpening[kClosing.find(bracket)];
  const int step = forward ? 1 : -1;

  // Counts only the caret's own kind of bracket: in `(a(b)c)` from the first one, the inner pair
  // takes it to 1 and back, and the last one is found at 0.
  int depth = 0;
  const auto scan = [&](const std::string& text, int from) -> std::optional<int> {
    for (int i = from; i >= 0 && i < static_cast<int>(text.size()); i += step) {
      char c = text[static_cast<std::size_t>(i)];
      if (c == bracket) {
        ++depth;
      } else if (c == partner) {
        if (depth == 0) return i;
        --depth;
      }
    }
    return std::nullopt;
  };
  if (auto found = scan(code, at.index + step)) {
    return std::make_pair(at, TextPoint{at.line, *found});
  }
  std::size_t searched = 0;
  for (int distance = 1; distance <= bound.lines; ++distance) {
    const int line = at.line + step * distance;
    if (line < 0 || line >= line_count) break;
    std::string text = line_at(line);
    // Counted before lexing, so a line that goes over the limit costs no lexing; the caret's own
    // line is not counted.
    searched += text.size();
    if (searched > bound.bytes) break;
    CodeLine other(std::move(text), start_state(line));
    // An empty line gives -1 going backwards, which ends the scan at once.
    const int from = forward ? 0 : static_cast<int>(other.Code().size()) - 1;
    if (auto found = scan(other.Code(), from)) {
      return std::make_pair(at, TextPoint{line, *found});
    }
  }
  return std::nullopt;
}

}  // namespace tavuno
