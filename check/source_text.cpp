/*
 * Turns the raw bytes of a Python program into UTF-8 text. SourceText drops a byte-order mark,
 * lets DeclaredCoding look for a coding line, and converts through GLib only when that line names
 * something other than UTF-8. With no coding line, or when the conversion fails, the bytes come
 * back unchanged, so callers may still get text that is not valid UTF-8.
 */
#include "check/source_text.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <regex>

namespace tavuno {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The encoding a coding line names, as Python's tokenizer finds it.
std::string CodingOf(std::string_view line) {
  static const std::regex kCoding(R"(^[ \t\f]*#.*?coding[:=][ \t]*([-\w.]+))");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(line.begin(), line.end(), match, kCoding)) return {};
  return match[1].str();
}

bool IsCommentOrBlank(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\f\r");
  return first == std::string_view::npos || line[first] == '#';
}

std::string DeclaredCoding(std::string_view text) {
  const std::size_t first_end = std::min(text.find('\n'), text.size());
  const std::string_view first = text.substr(0, first_end);
  if (std::string coding = CodingOf(first); !coding.empty()) return coding;
  // The second line counts only below a blank or comment line. Without a newline first_end is the
  // size, and substr(first_end + 1) would throw.
  if (!IsCommentOrBlank(first) || first_end == text.size()) return {};
  const std::string_view rest = text.substr(first_end + 1);
  return CodingOf(rest.substr(0, rest.find('\n')));
}

bool IsUtf8Name(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return c == '_' ? '-' : static_cast<char>(std::tolower(c));
  });
  return name == "utf-8" || name == "utf8" || name.starts_with("utf-8-");
}

}  // namespace

std::string SourceText(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  const std::string coding = DeclaredCoding(bytes);
  if (coding.empty() || IsUtf8Name(coding)) return std::string(bytes);
  gsize written = 0;
  gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                               coding.c_str(), nullptr, &written, nullptr);
  if (converted == nullptr) return std::string(bytes);
  // Takes the counted length, as converted text may contain NUL bytes.
  std::string text(converted, written);
  g_free(converted);
  return text;
}

}  // namespace tavuno
