#include "ai/request_script.h"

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

std::string EscapeTitleForRequest(std::string_view title) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(title.size() + title.size() / 8 + 8);
  for (char byte : title) {
    const auto code = static_cast<unsigned char>(byte);
    switch (byte) {
      case '\\':
        escaped += "\\\\";
        break;
      case '"':
        escaped += "\\\"";
        break;
      // A plain single quote would end the shell argument the body stands in.
      case '\'':
        escaped += "\\u0027";
        break;
      case '\b':
        escaped += "\\b";
        break;
      case '\f':
        escaped += "\\f";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        if (code < 0x20) {
          escaped += "\\u00";
          escaped += kHexDigits[code >> 4];
          escaped += kHexDigits[code & 0x0f];
        } else {
          escaped += byte;
        }
    }
  }
  return escaped;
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
