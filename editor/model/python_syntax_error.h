#pragma once

#include <string>
#include <string_view>

namespace tavuno {

// What Python said is wrong first, where: 0-based line and character
// columns, the end past the last character to mark.
struct PythonSyntaxError {
  int line = 0;
  int column = 0;
  int end_column = 0;
  std::string message;
  friend bool operator==(const PythonSyntaxError&, const PythonSyntaxError&) = default;
};

struct SyntaxCheckOutcome {
  enum class Kind { Unknown, Clean, Error };
  Kind kind = Kind::Unknown;
  PythonSyntaxError error;
};

// The program that python3 runs to check the text on its standard input:
// it compiles it in memory (nothing runs, nothing is written) and prints
// "OK" or one line "ERROR<TAB>line<TAB>offset<TAB>end line<TAB>end
// offset<TAB>message" with Python's 1-based character offsets.
extern const char* const kSyntaxCheckProgram;

// Reads what that program printed; anything else (a crash, a killed check)
// is Unknown.
SyntaxCheckOutcome ParseSyntaxCheckOutput(std::string_view output);

// Short Chinese sentences for the messages beginners meet most, with any
// suggestion of Python's ("Did you mean print(...)?") translated around the
// code it suggests; empty for the others. In python_syntax_error_hints.cpp.
std::string ExplainSyntaxError(std::string_view message);

// The tooltip over the marked error.
std::string SyntaxErrorHint(const PythonSyntaxError& error);

}  // namespace tavuno
