#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_settings.h"

namespace tavuno {

// The request template has thirteen lines; this one carries the request text
// and is rebuilt for every request.
inline constexpr int kContentLineIndex = 8;

// The most an answer may take in the response file. A program for a pupil is
// a few kilobytes; anything near this is a service gone astray, and reading
// it whole would take the machine's memory.
inline constexpr long long kResponseSizeLimit = 4LL * 1024 * 1024;

// The thirteen lines of the request template with the endpoint URL in line 0,
// the API key in line 1 and the model in line 4; line 8 holds the content
// line of an empty title. Line 0 has curl refuse an answer whose announced
// length passes kResponseSizeLimit. Line 1 hands the key's header to curl on its
// standard input (a here-string), so that the key never stands in a
// process's arguments, where every account on the machine could read it.
std::vector<std::string> RequestTemplateLines(std::string_view endpoint_url,
                                              std::string_view api_key,
                                              std::string_view model = kDefaultAiModel);

// The title as the content of a JSON string that itself stands inside a
// single-quoted shell argument: backslash and double quote are escaped,
// bytes below 0x20 become JSON escapes and the single quote becomes \u0027.
// Every other byte, multibyte UTF-8 included, is kept.
std::string EscapeTitleForRequest(std::string_view title);

// One space, "content": "Python编程实现 , the escaped title and a closing
// double quote.
std::string ContentLine(std::string_view title);

// The text of the request script: the template lines with the content line
// for `title` in place of line 8, each followed by one LF. A non-empty
// `system_prompt` goes before the user message as a message of its own,
// escaped as the title is; an empty one leaves the script as the template
// has it.
std::string BuildRequestScript(std::string_view title, std::string_view endpoint_url,
                               std::string_view api_key, std::string_view model = kDefaultAiModel,
                               std::string_view system_prompt = {});

// The same for the settings as LoadAiSettings gives them, model and system
// prompt included.
std::string BuildRequestScript(std::string_view title, const AiSettings& settings);

}  // namespace tavuno
