#pragma once

#include <string>
#include <string_view>

#include "editor/model/python_lexer.h"

namespace tavuno {

// One indentation level, as every Python editor and PEP 8 have it.
inline constexpr int kIndentLevel = 4;

// What Enter puts after the line break when the caret stands after
// `before_caret`, the part of its line before it, in a line that begins in
// `start`: the line's indentation, one level more after code that ends with
// ":" (a comment after it does not count).
std::string IndentAfterBreak(std::string_view before_caret, PythonLexState start);

// How many spaces Tab inserts at character column `column`: up to the next
// multiple of a level.
int SpacesToNextLevel(int column);

// How many characters Backspace removes at the caret when `before_caret` is
// all spaces (one level, down to the level below); 1 otherwise.
int CharactersToUnindent(std::string_view before_caret);

}  // namespace tavuno
