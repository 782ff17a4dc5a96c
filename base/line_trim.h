#pragma once

#include <string_view>

namespace tavuno {

// Trimming drops every byte from 0x00 to 0x20 at both ends; a line with
// nothing left is blank.
inline bool IsTrimmedByte(char byte) { return static_cast<unsigned char>(byte) <= 0x20; }

inline std::string_view TrimLine(std::string_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && IsTrimmedByte(line[begin])) ++begin;
  while (end > begin && IsTrimmedByte(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

inline bool IsBlankLine(std::string_view line) { return TrimLine(line).empty(); }

}  // namespace tavuno
