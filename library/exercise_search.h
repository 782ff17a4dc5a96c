#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// The index of the first name that holds `text` as a contiguous run of bytes
// (case and white space count); -1 when none does or `text` is empty.
int FindFirstExercise(const std::vector<std::string>& names, std::string_view text);

}  // namespace tavuno
