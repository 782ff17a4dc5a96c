#pragma once

#include <string>
#include <string_view>

namespace tavuno {

// True when `bytes` is UTF-8 that a GTK widget can hold as it is (no NUL,
// no broken or overlong sequences, no surrogates).
bool IsDisplayable(std::string_view bytes);

// `bytes` made fit for a widget: every byte that does not belong to a valid
// UTF-8 character, and every NUL, shows as U+FFFD.
std::string DisplayText(std::string_view bytes);

}  // namespace tavuno
