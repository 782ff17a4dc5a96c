#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// The answers one run of a program gets, in the order it asks for them.
using Answers = std::vector<std::string>;

// The runs a check makes, read from the reference program's bytes as Python
// reads them (a byte-order mark or a GBK coding line): every comment
// line that starts with "# 测试输入:" (or the full-width "：") is one run, its
// values separated by "," or "，" with the spaces around each dropped. A
// reference without such lines gets StandardRuns().
std::vector<Answers> TestInputRuns(std::string_view reference);

// The runs for an exercise that names none: small and large numbers, years
// around the leap-year rules, and text that is not a number.
const std::vector<Answers>& StandardRuns();

}  // namespace tavuno
