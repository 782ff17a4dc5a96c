#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// True when `bytes` is UTF-8 that a GTK widget can hold as it is (no NUL,
// no broken or overlong sequences, no surrogates).
bool IsDisplayable(std::string_view bytes);

// `bytes` made fit for a widget: every byte that does not belong to a valid
// UTF-8 character, and every NUL, shows as U+FFFD.
std::string DisplayText(std::string_view bytes);

// The lines as a text view holds them: made fit for the widget and joined by
// LF, with no break after the last line, since the view would show one more
// empty line for it.
std::string ViewText(const std::vector<std::string>& lines);

}  // namespace tavuno
