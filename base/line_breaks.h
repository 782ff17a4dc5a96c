#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// The two ways text is cut into lines. Neither makes an extra empty line for
// a break at the very end, and the empty text gives no lines.
enum class LineBreakRule {
  // Set text of an editor: every CR or LF ends a line, and a CR LF or LF CR
  // pair counts as one break (two equal bytes count as two).
  kEditor,
  // Files and the line buffers: a line ends at LF, CR LF or a lone CR.
  kFile,
};

// Cuts a text into lines one at a time, each a view into the text without
// its break:
//   LineReader lines(text, LineBreakRule::kFile);
//   for (std::string_view line; lines.Next(line);) ...
class LineReader {
 public:
  LineReader(std::string_view text, LineBreakRule rule);

  // Sets `line` to the next line; false when there is none left.
  bool Next(std::string_view& line);

 private:
  std::string_view rest_;  // the text after the lines handed out so far
  LineBreakRule rule_;
  // Most texts end their lines with LF alone; then memchr finds every end.
  bool has_cr_;
};

// All lines at once, as copies, under each rule.
std::vector<std::string> SplitEditorText(std::string_view text);
std::vector<std::string> SplitFileText(std::string_view text);

// Every line followed by one LF, the last one included.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace tavuno
