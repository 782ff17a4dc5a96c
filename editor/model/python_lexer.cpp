/*
 * Splits one line of Python into coloured spans and tells in which state the next line begins.
 * LexPythonLine wraps a short-lived LineLexer, whose Run first finishes a string left open by the
 * line before and then picks a branch by the next character. ScanString finds where a string ends,
 * for continued and new strings alike. Nothing is kept between calls: the returned state is all
 * that links one line to the next, so callers must lex lines in order or store the states.
 */
#include "editor/model/python_lexer.h"

#include <algorithm>
#include <array>

namespace tavuno {
namespace {

constexpr std::array<std::string_view, 35> kKeywords = {
    "False", "None",     "True",  "and",    "as",   "assert", "async",  "await",    "break",
    "class", "continue", "def",   "del",    "elif", "else",   "except", "finally",  "for",
    "from",  "global",   "if",    "import", "in",   "is",     "lambda", "nonlocal", "not",
    "or",    "pass",     "raise", "return", "try",  "while",  "with",   "yield",
};

constexpr std::array<std::string_view, 79> kBuiltins = {
    "abs",           "all",        "any",          "ascii",      "bin",        "bool",
    "breakpoint",    "bytearray",  "bytes",        "callable",   "chr",        "classmethod",
    "compile",       "complex",    "delattr",      "dict",       "dir",        "divmod",
    "enumerate",     "eval",       "exec",         "exit",       "filter",     "float",
    "format",        "frozenset",  "getattr",      "globals",    "hasattr",    "hash",
    "help",          "hex",        "id",           "input",      "int",        "isinstance",
    "issubclass",    "iter",       "len",          "list",       "locals",     "map",
    "max",           "memoryview", "min",          "next",       "object",     "oct",
    "open",          "ord",        "pow",          "print",      "property",   "quit",
    "range",         "repr",       "reversed",     "round",      "set",        "setattr",
    "slice",         "sorted",     "staticmethod", "str",        "sum",        "super",
    "tuple",         "type",       "vars",         "zip",        "__import__", "Exception",
    "ValueError",    "TypeError",  "KeyError",     "IndexError", "NameError",  "ZeroDivisionError",
    "StopIteration",
};

bool Contains(const auto& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The cast matters where char is signed: a UTF-8 byte such as 0xE4 would be negative there and
// fail the test against 0x80.
bool IsNameStart(char c) {
  auto b = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || b >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Or-ing with 0x20 turns ASCII capitals into small letters, so "Rb" passes as raw plus bytes. A
// repeated letter ("rr") fails, as does "bf", and u must stand alone, so "ur" fails too.
bool IsStringPrefix(std::string_view word) {
  if (word.empty() || word.size() > 2) return false;
  bool raw = false, bytes = false, format = false, unicode = false;
  for (char c : word) {
    switch (c | 0x20) {
      case 'r':
        if (raw) return false;
        raw = true;
        break;
      case 'b':
        if (bytes) return false;
        bytes = true;
        break;
      case 'f':
        if (format) return false;
        format = true;
        break;
      case 'u':
        if (unicode) return false;
        unicode = true;
        break;
      default:
        return false;
    }
  }
  if (unicode) return word.size() == 1;
  return !(bytes && format);
}

PythonLexState StateOfQuote(char quote, bool triple) {
  if (triple) return quote == '\'' ? PythonLexState::TripleSingle : PythonLexState::TripleDouble;
  return quote == '\'' ? PythonLexState::SingleQuoted : PythonLexState::DoubleQuoted;
}

struct StringEnd {
  std::size_t end;             // one past the closing quote, or the line's size
  PythonLexState state_after;  // Code when closed
};

// Scans a string body from `from`. A backslash takes the next byte along, in
// raw strings too, so a raw string cannot end in an escaped quote either.
StringEnd ScanString(std::string_view line, std::size_t from, PythonLexState inside) {
  const bool triple =
      inside == PythonLexState::TripleSingle || inside == PythonLexState::TripleDouble;
  const char quote =
      (inside == PythonLexState::SingleQuoted || inside == PythonLexState::TripleSingle) ? '\''
                                                                                         : '"';
  std::size_t i = from;
  while (i < line.size()) {
    char c = line[i];
    if (c == '\\') {
      if (i + 1 == line.size()) {
        // A backslash before the line break carries any string over.
        return {line.size(), inside};
      }
      // The check above leaves at least one more byte, so the jump lands at most on the line's
      // end.
      i += 2;
      continue;
    }
    if (c == quote) {
      if (!triple) return {i + 1, PythonLexState::Code};
      // One or two quotes inside a triple-quoted string are text, so a""b is passed over byte by
      // byte until three stand together.
      if (i + 2 < line.size() && line[i + 1] == quote && line[i + 2] == quote) {
        return {i + 3, PythonLexState::Code};
      }
    }
    ++i;
  }
  // An unclosed single-quoted string ends with its line.
  return {line.size(), triple ? inside : PythonLexState::Code};
}

class LineLexer {
 public:
  LineLexer(std::string_view line, std::vector<TokenSpan>* spans) : line_(line), spans_(spans) {}

  // The branches move i past what they took, so spans come out from left to right without overlap,
  // and a comment is the last one. EndsBlockHead relies on this when it looks at the last span to
  // find where the code ends.
  PythonLexState Run(PythonLexState start) {
    std::size_t i = 0;
    if (start != PythonLexState::Code) {
      // The opening quote stands on an earlier line, so the scan begins at byte 0. If the string
      // closes here, the rest of the line is lexed as code.
      StringEnd end = ScanString(line_, 0, start);
      Emit(0, end.end, PythonToken::String);
      if (end.state_after != PythonLexState::Code) return end.state_after;
      i = end.end;
    }
    // Taken over the whole line, so an @ behind the tail of a continued string is not the first
    // visible character and gets no decorator span.
    const std::size_t first_visible = line_.find_first_not_of(" \t\f");
    while (i < line_.size()) {
      char c = line_[i];
      if (c == '#') {
        Emit(i, line_.size(), PythonToken::Comment);
        return PythonLexState::Code;
      }
      if (c == '\'' || c == '"') {
        auto [next, state] = String(i, i);
        if (state != PythonLexState::Code) return state;
        i = next;
      } else if (IsDigit(c) || (c == '.' && i + 1 < line_.size() && IsDigit(line_[i + 1]))) {
        i = Number(i);
      } else if (IsNameStart(c)) {
        std::size_t end = i;
        while (end < line_.size() && IsNameChar(line_[end])) ++end;
        std::string_view word = line_.substr(i, end - i);
        // The prefix test comes before the word lists, so that f"x" becomes one string span
        // starting at the f. A word that is no prefix, as in print"x", falls through and the quote
        // is lexed in the next round.
        if (end < line_.size() && (line_[end] == '\'' || line_[end] == '"') &&
            IsStringPrefix(word)) {
          auto [next, state] = String(i, end);
          if (state != PythonLexState::Code) return state;
          i = next;
          continue;
        }
        if (Contains(kKeywords, word)) {
          Emit(i, end, PythonToken::Keyword);
        } else if (Contains(kBuiltins, word)) {
          Emit(i, end, PythonToken::Builtin);
        }
        i = end;
      } else if (c == '@' && i == first_visible) {
        std::size_t end = i + 1;
        while (end < line_.size() && (IsNameChar(line_[end]) || line_[end] == '.')) ++end;
        Emit(i, end, PythonToken::Decorator);
        i = end;
      } else {
        ++i;
      }
    }
    return PythonLexState::Code;
  }

 private:
  // A string whose prefix starts at `from` and whose quote stands at `quote`.
  std::pair<std::size_t, PythonLexState> String(std::size_t from, std::size_t quote) {
    // Two quotes alone are an empty string: the triple test fails, the scan starts at the second
    // quote and closes there. Three open a triple-quoted string, whose body starts 3 bytes on.
    const char q = line_[quote];
    const bool triple = quote + 2 < line_.size() && line_[quote + 1] == q && line_[quote + 2] == q;
    PythonLexState inside = StateOfQuote(q, triple);
    StringEnd end = ScanString(line_, quote + (triple ? 3 : 1), inside);
    Emit(from, end.end, PythonToken::String);
    return {end.end, end.state_after};
  }

  // Takes letters, digits, underscores and dots greedily, without checking that the number is
  // valid, so 1_000, 0b101 and 3.14j are each one span.
  std::size_t Number(std::size_t from) {
    std::size_t i = from;
    const bool hex = line_[i] == '0' && i + 1 < line_.size() && (line_[i + 1] | 0x20) == 'x';
    while (i < line_.size()) {
      char c = line_[i];
      // In 1e-5 the minus follows an e and belongs to the number. In 0xe+1 the e is a hex digit,
      // so the number ends before the plus. Testing i > from first keeps line_[i - 1] inside the
      // number.
      bool sign_of_exponent = (c == '+' || c == '-') && !hex && i > from &&
                              (line_[i - 1] | 0x20) == 'e' && IsDigit(line_[from]);
      if (!(IsNameChar(c) && static_cast<unsigned char>(c) < 0x80) && c != '.' &&
          !sign_of_exponent) {
        break;
      }
      ++i;
    }
    Emit(from, i, PythonToken::Number);
    return i;
  }

  // Drops empty stretches, such as an empty line inside a triple-quoted string, and does nothing
  // when the caller wants the state alone.
  void Emit(std::size_t from, std::size_t to, PythonToken kind) {
    if (spans_ && to > from) {
      spans_->push_back({static_cast<int>(from), static_cast<int>(to - from), kind});
    }
  }

  std::string_view line_;
  std::vector<TokenSpan>* spans_;
};

}  // namespace

PythonLexState LexPythonLine(std::string_view line, PythonLexState start,
                             std::vector<TokenSpan>* spans) {
  return LineLexer(line, spans).Run(start);
}

}  // namespace tavuno
