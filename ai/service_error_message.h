#pragma once

#include <string>
#include <string_view>

namespace tavuno {

// About this many characters of the service's own words are quoted: enough
// to see what went wrong, short enough for a message box.
inline constexpr std::size_t kQuotedReplyCharacters = 200;

// The plain message for a service that refused or failed. `reply` is what
// the service said (its error message, the text of its page); every
// occurrence of `api_key` in it is masked, white space runs become one space,
// bytes that are not UTF-8 become U+FFFD, and it is cut on a character
// boundary. An empty reply gives the message for an answer without content.
std::string ServiceErrorMessage(std::string_view reply, std::string_view api_key);

// What an HTML page says in words: its title when it has one, otherwise its
// text without the tags.
std::string TextOfHtmlPage(std::string_view page);

// Whether a reply looks like an HTML page rather than plain words.
bool LooksLikeHtml(std::string_view reply);

}  // namespace tavuno
