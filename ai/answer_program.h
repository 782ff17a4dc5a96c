#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// The program made of a chat service's plain answer text. With at least one
// fence (a line whose trimmed text starts with three backquotes, however far
// indented) it is a line "'''", the answer with every fence line turned into
// "'''", and a line "'''": the explanation around the code becomes string
// literals, the code stays code. A block's lines lose the indentation of its
// opening fence. An answer that ends inside a block (the stream was cut off)
// ends with that block's code, without the last "'''"; a last line of one or
// two backquotes there is taken for the cut closing fence. An answer without
// a fence is the program as it stands.
std::vector<std::string> ProgramFromAnswer(std::string_view answer);

// One line of explanation made safe to stand inside a plain '''...''' string:
// a run of three single quotes would end the string early, a backslash that
// starts no valid escape (\N, an incomplete \x, \u or \U, \8, \d, ...) is
// a compile error or warning, and one at the end would swallow the line
// break. Such a backslash is doubled and the third quote of a run becomes
// \'. Everything else is kept as written: the source reads as the service
// wrote it, and where a backslash is doubled the string's value still holds
// the one backslash that was written.
std::string KeepInsidePlainString(std::string_view line);

}  // namespace tavuno
