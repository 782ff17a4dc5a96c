#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavuno {

// What a Python line begins inside of. Only strings reach over a line end:
// triple-quoted ones always, single-quoted ones after a backslash at the end.
enum class PythonLexState : std::uint8_t {
  Code,
  SingleQuoted,
  DoubleQuoted,
  TripleSingle,
  TripleDouble,
};

enum class PythonToken : std::uint8_t { Keyword, Builtin, Number, String, Comment, Decorator };

// A coloured stretch of a line, in bytes. Plain code gets no span.
struct TokenSpan {
  int start = 0;
  int length = 0;
  PythonToken kind = PythonToken::Keyword;
  friend bool operator==(const TokenSpan&, const TokenSpan&) = default;
};

// Lexes one line that begins in `start` and gives the state its end leaves
// for the next line. Bytes from 0x80 on count as letters, so Chinese names
// and text stay plain. `spans` may be null when only the state matters.
PythonLexState LexPythonLine(std::string_view line, PythonLexState start,
                             std::vector<TokenSpan>* spans);

}  // namespace tavuno
