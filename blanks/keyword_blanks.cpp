#include "blanks/keyword_blanks.h"

#include <cstdint>

#include "base/blank_mark.h"
#include "blanks/replace_ignore_case.h"

namespace tavuno {
namespace {

// One blank mark per UTF-8 character, so that a blanked line keeps its
// length in characters.
std::string BlanksFor(std::string_view word) {
  std::string blanks;
  for (const char byte : word) {
    const bool continues_character = (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    if (!continues_character) blanks.append(kBlankMark);
  }
  return blanks;
}

}  // namespace

std::string MakeKeywordBlanks(std::string_view text, RandomSource& random,
                              const std::vector<std::string>& keywords) {
  random.Reseed();
  // There is nothing to draw from; drawing would pick past the end.
  if (keywords.empty()) return std::string(text);
  const std::string& keyword = keywords[random.Draw(static_cast<std::uint32_t>(keywords.size()))];
  return ReplaceAllIgnoreCase(text, keyword, BlanksFor(keyword));
}

const std::vector<std::string>& DesignKeywords() {
  // Repeated words are meant: each entry is one chance in the draw.
  static const std::vector<std::string> keywords = {
      "print", "return", "class", "continue", "for",     "print",  "while",
      "range", "break",  "input", "print",    "nt",      "import", "range",
      "def",   "while",  "range", "random",   "pensize", "forward"};
  return keywords;
}

}  // namespace tavuno
