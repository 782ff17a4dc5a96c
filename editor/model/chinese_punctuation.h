#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/model/python_lexer.h"

namespace tavuno {

// A character that a Chinese input method gives for one of Python's ASCII
// keys, found in code: its bytes in the line, the ASCII character Python
// needs there, and its Chinese name for the pupil.
struct ChinesePunctuation {
  int start = 0;
  int length = 0;
  std::string ascii;
  std::string name;
  friend bool operator==(const ChinesePunctuation&, const ChinesePunctuation&) = default;
};

// The Chinese punctuation in the code of a line that begins in `start`,
// leaving strings and comments alone. Text between Chinese quotes counts as
// a string and text after a full-width ＃ as a comment, since that is what
// the pupil meant. Full-width letters and Chinese names are valid Python
// and are not found. `end` receives the state the line leaves, when given.
std::vector<ChinesePunctuation> FindChinesePunctuation(std::string_view line, PythonLexState start,
                                                       PythonLexState* end = nullptr);

// The line with every character found replaced by its ASCII twin. A pair
// of Chinese quotes becomes a pair of ASCII quotes of one kind, the kind that
// the quoted text does not hold, so the text keeps its characters.
std::string ReplaceChinesePunctuation(std::string_view line, PythonLexState start,
                                      PythonLexState* end = nullptr);

// What the tooltip over a found character says.
std::string ChinesePunctuationHint(const ChinesePunctuation& found);

}  // namespace tavuno
