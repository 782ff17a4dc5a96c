#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// Where two sets of runs first differ; both counted from 0.
struct LinePosition {
  std::size_t run = 0;
  std::size_t line = 0;
  bool operator==(const LinePosition&) const = default;
};

// The lines of a program's output as they are compared: trailing spaces of
// each line and empty lines at the end dropped.
std::vector<std::string> ComparedLines(std::string_view output);

// Two lines read the same when their text is equal apart from numbers, and
// every pair of numbers is equal: whole numbers exactly, others within 1e-6
// of the larger (so 0.1 + 0.2 printed reads as 0.3).
bool LinesMatch(std::string_view pupil, std::string_view reference);

// The first line where the outputs differ, a missing line included; none
// when they read the same.
std::optional<std::size_t> FirstDifferentLine(std::string_view pupil, std::string_view reference);

// The first run and line where the runs' outputs differ.
std::optional<LinePosition> FirstDifference(const std::vector<std::string>& pupil_runs,
                                            const std::vector<std::string>& reference_runs);

}  // namespace tavuno
