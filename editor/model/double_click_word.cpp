#include "editor/model/double_click_word.h"

#include <glib.h>

#include <algorithm>
#include <optional>

#include "base/blank_mark.h"

namespace tavuno {
namespace {

enum class CharKind { Blank, Name, Space, Other };

struct Char {
  int start;
  int end;
  CharKind kind;
};

class LineChars {
 public:
  explicit LineChars(std::string_view line) : line_(line) {}

  int Size() const { return static_cast<int>(line_.size()); }
  char Byte(int at) const { return line_[static_cast<std::size_t>(at)]; }
  bool DigitAt(int at) const { return at < Size() && g_ascii_isdigit(Byte(at)); }

  // The character that starts at byte `at`; a byte that starts no valid
  // UTF-8 character stands alone.
  Char At(int at) const {
    const auto byte = static_cast<unsigned char>(Byte(at));
    if (byte < 0x80) {
      if (g_ascii_isalnum(static_cast<char>(byte)) || byte == '_')
        return {at, at + 1, CharKind::Name};
      if (byte == ' ' || byte == '\t') return {at, at + 1, CharKind::Space};
      return {at, at + 1, CharKind::Other};
    }
    const char* start = line_.data() + at;
    const gunichar c = g_utf8_get_char_validated(start, Size() - at);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      return {at, at + 1, CharKind::Other};
    }
    const int end = at + static_cast<int>(g_utf8_next_char(start) - start);
    if (line_.substr(static_cast<std::size_t>(at)).starts_with(kBlankMark)) {
      return {at, end, CharKind::Blank};
    }
    // Python takes letters and digits of any script into a name; full-width
    // punctuation and the like end one.
    const GUnicodeType type = g_unichar_type(c);
    const bool name = g_unichar_isalnum(c) || type == G_UNICODE_NON_SPACING_MARK ||
                      type == G_UNICODE_SPACING_MARK;
    return {at, end, name ? CharKind::Name : CharKind::Other};
  }

  // The character that holds byte `at`.
  Char Holding(int at) const {
    int start = at;
    while (start > 0 && start > at - 3 &&
           (static_cast<unsigned char>(Byte(start)) & 0xC0) == 0x80) {
      --start;
    }
    const Char c = At(start);
    return c.end > at ? c : At(at);
  }

  // The end of the run of characters of `kind` that starts at `at`.
  int RunEnd(int at, CharKind kind) const {
    while (at < Size()) {
      const Char next = At(at);
      if (next.kind != kind) break;
      at = next.end;
    }
    return at;
  }

  // The run of characters of `kind` around the character `c`.
  ByteSpan RunAround(Char c) const {
    ByteSpan run{c.start, RunEnd(c.start, c.kind)};
    while (run.start > 0) {
      const Char before = Holding(run.start - 1);
      if (before.kind != c.kind) break;
      run.start = before.start;
    }
    return run;
  }

  // The end of the number that starts at `at`: digits and letters (hex,
  // underscores, suffixes), then a point and the fraction after plain
  // digits, then a signed exponent.
  int NumberEnd(int at) const {
    int end = RunEnd(at, CharKind::Name);
    const std::string_view whole =
        line_.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at));
    const bool plain = std::all_of(whole.begin(), whole.end(),
                                   [](char c) { return g_ascii_isdigit(c) || c == '_'; });
    if (plain && end < Size() && Byte(end) == '.') end = RunEnd(end + 1, CharKind::Name);
    const char last = Byte(end - 1);
    if ((last == 'e' || last == 'E') && end + 1 < Size() &&
        (Byte(end) == '-' || Byte(end) == '+') && DigitAt(end + 1)) {
      end = RunEnd(end + 1, CharKind::Name);
    }
    return end;
  }

  // The number that byte `at` belongs to, if any. The line is read from its
  // start so that digits inside a name never count as a number.
  std::optional<ByteSpan> NumberHolding(int at) const {
    int pos = 0;
    while (pos <= at && pos < Size()) {
      const Char c = At(pos);
      const bool starts_number =
          g_ascii_isdigit(Byte(pos)) || (Byte(pos) == '.' && DigitAt(pos + 1));
      if (starts_number) {
        const int end = std::max(NumberEnd(pos), pos + 1);
        if (at < end) return ByteSpan{pos, end};
        pos = end;
      } else if (c.kind == CharKind::Name) {
        pos = RunEnd(pos, CharKind::Name);
      } else {
        pos = c.end;
      }
    }
    return std::nullopt;
  }

 private:
  std::string_view line_;
};

}  // namespace

ByteSpan DoubleClickSelection(std::string_view line, int index) {
  const LineChars chars(line);
  if (chars.Size() == 0) return {0, 0};
  index = std::clamp(index, 0, chars.Size() - 1);
  const Char clicked = chars.Holding(index);
  switch (clicked.kind) {
    case CharKind::Blank:
    case CharKind::Space:
      return chars.RunAround(clicked);
    case CharKind::Name:
    case CharKind::Other:
      break;
  }
  if (std::optional<ByteSpan> number = chars.NumberHolding(clicked.start)) return *number;
  if (clicked.kind == CharKind::Name) return chars.RunAround(clicked);
  return {clicked.start, clicked.end};
}

}  // namespace tavuno
