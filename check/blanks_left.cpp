#include "check/blanks_left.h"

#include <string>

namespace tavuno {
namespace {

constexpr std::string_view kBlank = "□";

}  // namespace

int BlanksLeft(std::string_view program) {
  int blanks = 0;
  // The delimiter of the string the scan is in: empty outside strings.
  std::string quote;
  for (std::size_t at = 0; at < program.size();) {
    const std::string_view rest = program.substr(at);
    if (rest.starts_with(kBlank)) {
      ++blanks;
      at += kBlank.size();
      continue;
    }
    const char c = program[at];
    if (!quote.empty()) {
      if (c == '\\') {
        at += 2;
      } else if (rest.starts_with(quote)) {
        at += quote.size();
        quote.clear();
      } else if (c == '\n' && quote.size() == 1) {
        // A one-line string the pupil has not closed ends with its line.
        quote.clear();
        ++at;
      } else {
        ++at;
      }
      continue;
    }
    if (c == '#') {
      const std::size_t end = program.find('\n', at);
      at = end == std::string_view::npos ? program.size() : end;
    } else if ((c == '"' || c == '\'')) {
      const std::string triple(3, c);
      quote = rest.starts_with(triple) ? triple : std::string(1, c);
      at += quote.size();
    } else {
      ++at;
    }
  }
  return blanks;
}

}  // namespace tavuno
