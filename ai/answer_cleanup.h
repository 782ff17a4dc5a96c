#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// A line that ends with one of these is continued by the next line: in the
// answer text the comma counts too, in the program it does not.
inline constexpr std::string_view kAnswerContinuationEnds = ".\\?!,";
inline constexpr std::string_view kProgramContinuationEnds = ".\\?!";

// Nine replacements, in this order, each of every occurrence from left to
// right: \n -> CR LF, "data: [DONE]" -> ''', \" -> ", backquote -> single
// quote, \\t -> \t, \u003c -> <, \u003e -> >, '''python -> ''', \\ -> full stop.
// Every other escape stays as written.
std::string UnescapeAnswer(std::string_view text);

// Every blank line removed (blank: nothing left after trimming).
std::vector<std::string> RemoveBlankLines(std::vector<std::string> lines);

// A non-empty line whose last byte is in `end_characters` gets the next line
// appended and that line removed. The joined line is not looked at again, so
// of a chain of three such lines the first two join and the third stays.
std::vector<std::string> JoinContinuedLines(std::vector<std::string> lines,
                                            std::string_view end_characters);

// From the last line up to the second: a line whose trimmed text begins with
// "or" (any case, the first two bytes only, so "order" counts) or with a comma
// is appended to the line before it after one space, untrimmed. A chain of
// such lines ends up on the line before the chain; the first line is never
// joined to anything.
std::vector<std::string> JoinOrCommaLines(std::vector<std::string> lines);

// The fragment lines turned into the answer text: unescaped, without blank
// lines, continued lines joined (comma included), then "or"/comma lines
// joined. Every line of the result ends with LF.
std::string CleanAnswer(const std::vector<std::string>& fragment_lines);

// What the editors hold once the answer text is handed over: its lines, with
// continued lines joined once more, now without the comma.
std::vector<std::string> ProgramLinesFromAnswer(std::string_view answer_text);

}  // namespace tavuno
