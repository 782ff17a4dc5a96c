#include "ai/request_script.h"

#include <glib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "base/line_breaks.h"

namespace tavuno {

std::vector<std::string> RequestTemplateLines(std::string_view endpoint_url,
                                              std::string_view api_key, std::string_view model) {
  return {
      "curl -o ruvo.xls --max-filesize " + std::to_string(kResponseSizeLimit) + " -X POST '" +
          std::string(endpoint_url) + "' \\",
      "-H @- <<< 'Authorization: Bearer " + std::string(api_key) + "' \\",
      "--header 'Content-Type: application/json' \\",
      "--data '{",
      "    \"model\":\"" + std::string(model) + "\",",
      "    \"messages\": [",
      "        {",
      "            \"role\": \"user\",",
      ContentLine(""),
      "        }",
      "    ],",
      "    \"stream\": true",
      "}'",
  };
}

namespace {

// The JSON text made fit to stand inside a single-quoted shell argument: a
// single quote, which would end the argument, becomes the JSON escape \u0027.
// The hex digits of the writer's own \u escapes are written in lower case,
// as the request has always had them.
std::string QuoteForShell(std::string_view json) {
  std::string quoted;
  quoted.reserve(json.size() + 8);
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char byte = json[i];
    if (byte == '\'') {
      quoted += "\\u0027";
      continue;
    }
    quoted += byte;
    if (byte != '\\' || i + 1 == json.size()) continue;
    const char escaped = json[++i];
    quoted += escaped;
    for (int digit = 0; escaped == 'u' && digit < 4 && i + 1 < json.size(); ++digit) {
      quoted += g_ascii_tolower(json[++i]);
    }
  }
  return quoted;
}

}  // namespace

std::string EscapeTitleForRequest(std::string_view title) {
  if (title.empty()) return {};
  rapidjson::StringBuffer json;
  rapidjson::Writer<rapidjson::StringBuffer> writer(json);
  writer.String(title.data(), static_cast<rapidjson::SizeType>(title.size()));
  // Without the double quotes the writer puts around a string.
  return QuoteForShell(std::string_view(json.GetString() + 1, json.GetSize() - 2));
}

std::string ContentLine(std::string_view title) {
  return " \"content\": \"Python编程实现 " + EscapeTitleForRequest(title) + "\"";
}

std::string BuildRequestScript(std::string_view title, std::string_view endpoint_url,
                               std::string_view api_key, std::string_view model,
                               std::string_view system_prompt) {
  std::vector<std::string> lines = RequestTemplateLines(endpoint_url, api_key, model);
  lines[kContentLineIndex] = ContentLine(title);
  if (!system_prompt.empty()) {
    // Right after the line that opens the message list.
    constexpr int kFirstMessageIndex = 6;
    lines.insert(lines.begin() + kFirstMessageIndex,
                 {"        {", "            \"role\": \"system\",",
                  "            \"content\": \"" + EscapeTitleForRequest(system_prompt) + "\"",
                  "        },"});
  }
  return JoinLines(lines);
}

std::string BuildRequestScript(std::string_view title, const AiSettings& settings) {
  return BuildRequestScript(title, settings.endpoint_url, settings.api_key, settings.model,
                            settings.system_prompt);
}

}  // namespace tavuno
