/*
 * Carries the Python program that checks a text, and turns the one line it prints into a
 * SyntaxCheckOutcome. Output in neither of the two expected forms stays Unknown, so a check that
 * broke off counts neither as clean nor as an error.
 */
#include "editor/model/python_syntax_error.h"

#include <charconv>
#include <vector>

namespace tavuno {
namespace {

// Splits at tabs.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == line.npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// The number must fill the whole field: from_chars stops at the first byte it cannot use, so "12x"
// fails the test on `end`, and an empty field fails with an error code.
bool ReadInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// report() joins the message's words with single spaces, so no tab or line break in it can upset
// the six fields that ParseSyntaxCheckOutput counts.
const char* const kSyntaxCheckProgram = R"(import sys
def report(line, offset, end_line, end_offset, message):
    message = " ".join(str(message).split())
    print("ERROR", line, offset, end_line, end_offset, message, sep="\t")
data = sys.stdin.buffer.read()
try:
    text = data.decode("utf-8")
except UnicodeDecodeError as e:
    report(data.count(b"\n", 0, e.start) + 1, 0, 0, 0, "(unicode error) " + e.reason)
else:
    try:
        # A text, not bytes: then every offset counts characters.
        compile(text, "<pupil>", "exec", dont_inherit=True)
        print("OK")
    except SyntaxError as e:
        report(e.lineno or 0, e.offset or 0, e.end_lineno or 0, e.end_offset or 0, e.msg)
    except ValueError as e:
        report(text.count("\n", 0, max(text.find("\0"), 0)) + 1, 0, 0, 0, e)
)";

SyntaxCheckOutcome ParseSyntaxCheckOutput(std::string_view output) {
  SyntaxCheckOutcome outcome;
  if (!output.empty() && output.back() == '\n') output.remove_suffix(1);
  if (output == "OK") {
    outcome.kind = SyntaxCheckOutcome::Kind::Clean;
    return outcome;
  }
  const std::vector<std::string_view> fields = Fields(output);
  int line = 0, offset = 0, end_line = 0, end_offset = 0;
  if (fields.size() != 6 || fields[0] != "ERROR" || !ReadInt(fields[1], line) ||
      !ReadInt(fields[2], offset) || !ReadInt(fields[3], end_line) ||
      !ReadInt(fields[4], end_offset) || line < 1) {
    return outcome;
  }
  outcome.kind = SyntaxCheckOutcome::Kind::Error;
  PythonSyntaxError& error = outcome.error;
  error.line = line - 1;
  error.column = std::max(offset - 1, 0);
  // Python gives no end, or one before the start, for some messages: one
  // character is marked then.
  error.end_column =
      end_line == line && end_offset - 1 > error.column ? end_offset - 1 : error.column + 1;
  error.message = std::string(fields[5]);
  return outcome;
}

}  // namespace tavuno
