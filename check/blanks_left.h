#pragma once

#include <string_view>

namespace tavuno {

// How many "□" the program still holds in its code, strings included (a
// string is code the pupil has to fill in too). A "□" in a comment does not
// count: a program whose comments show blanks still runs.
int BlanksLeft(std::string_view program);

}  // namespace tavuno
