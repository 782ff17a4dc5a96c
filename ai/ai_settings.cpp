/*
 * Gathers the endpoint, key, model and system prompt of the AI service and either hands them all
 * over or refuses with one message. LoadAiSettings drives everything: it takes what the
 * environment gives, fills the gaps from the settings file, then checks the merged values. Each of
 * the first three travels with a text naming its source, so a refusal can point to the place to
 * correct. The order matters: the file's state is judged before its entries are used, and presence
 * is settled before the format checks dereference the values.
 */
#include "ai/ai_settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "base/account_config.h"
#include "base/settings_file.h"

namespace tavuno {
namespace {

constexpr std::string_view kEndpointVariable = "TAVUNO_AI_ENDPOINT_URL";
constexpr std::string_view kEndpointEntry = "AiEndpointUrl";
constexpr std::string_view kKeyEntry = "AiApiKey";
constexpr std::string_view kModelVariable = "TAVUNO_AI_MODEL";
constexpr std::string_view kModelEntry = "AiModel";
constexpr std::string_view kSystemPromptVariable = "TAVUNO_AI_SYSTEM_PROMPT";
constexpr std::string_view kSystemPromptEntry = "AiSystemPrompt";

// An empty variable counts as unset, so the settings file can still supply the value. The name is
// copied into a string because getenv needs a terminating NUL, which a string_view does not
// promise.
std::optional<std::string> NonEmptyVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// What the message calls the settings file.
std::string ShownPath(const std::string& path) {
  // Only for display: with an empty path the reader is still given the empty path, not this text.
  return path.empty() ? "~/.config/tavuno/ai.conf" : path;
}

// A value from the environment or the file, and where the pupil changes it.
struct FoundSetting {
  std::optional<std::string> value;
  std::string place;
};

// What the settings file says, each setting empty when it gives none.
struct FileSettings {
  SettingsFileState state = SettingsFileState::kAbsent;
  std::optional<std::string> endpoint_url;
  std::optional<std::string> api_key;
  std::optional<std::string> model;
  std::optional<std::string> system_prompt;
};

// The refused bits add up to octal 066, so mode 644 is refused (644 & 066 = 044) and 600 passes.
FileSettings ReadAiSettingsFile(const std::string& path) {
  // Whoever may read the file has the key; whoever may write it may add an
  // address of their own and so receive the key with the next request.
  SettingsFile file =
      ReadSettingsFile(path, {.refused_mode_bits = S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH});
  FileSettings settings;
  settings.state = file.state;
  // Of two entries with the same key the later one wins, even when it is empty. Unknown keys are
  // skipped without an error.
  for (SettingsEntry& entry : file.entries) {
    if (entry.key == kEndpointEntry) {
      settings.endpoint_url = std::move(entry.value);
    } else if (entry.key == kKeyEntry) {
      settings.api_key = std::move(entry.value);
    } else if (entry.key == kModelEntry) {
      settings.model = std::move(entry.value);
    } else if (entry.key == kSystemPromptEntry) {
      settings.system_prompt = std::move(entry.value);
    }
  }
  // An entry such as "AiModel=" becomes no value at all, so the model falls back to the default
  // and a missing key is reported as missing, not as malformed.
  for (auto* value :
       {&settings.endpoint_url, &settings.api_key, &settings.model, &settings.system_prompt}) {
    if (*value && (*value)->empty()) value->reset();
  }
  return settings;
}

// Single quotes, white space and control bytes would end or break the
// single-quoted shell word the value stands in.
bool FitsInShellQuotes(std::string_view value) {
  for (char byte : value) {
    // Where char is signed, a UTF-8 byte such as 0xE4 would be -28 and fail the <= 0x20 test; as
    // unsigned it is 228 and passes.
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '\'' || code <= 0x20 || code == 0x7f) return false;
  }
  return true;
}

// The model stands in a JSON string inside the shell's single quotes.
bool IsAcceptedModel(std::string_view model) {
  return FitsInShellQuotes(model) && model.find_first_of("\"\\") == std::string_view::npos;
}

bool IsAcceptedUrl(std::string_view url) {
  return (url.starts_with("http://") || url.starts_with("https://")) && FitsInShellQuotes(url);
}

// Expects at least one flag to be true: the last return takes it for granted that only the key is
// missing.
std::string MissingMessage(bool url_missing, bool key_missing, const std::string& path) {
  const std::string shown = ShownPath(path);
  const std::string chmod = "（然后执行 chmod 600 " + shown + "）";
  if (url_missing && key_missing) {
    return "没有设置 AI 云代码的服务地址和密钥。请设置环境变量 TAVUNO_AI_ENDPOINT_URL 和 "
           "TAVUNO_AI_API_KEY，或者在文件 " +
           shown + " 中写入两行：AiEndpointUrl=服务地址 和 AiApiKey=密钥" + chmod + "。";
  }
  if (url_missing) {
    return "没有设置 AI 云代码的服务地址。请设置环境变量 TAVUNO_AI_ENDPOINT_URL，或者在文件 " +
           shown + " 中写入一行：AiEndpointUrl=服务地址" + chmod + "。";
  }
  return "没有设置 AI 云代码的密钥。请设置环境变量 TAVUNO_AI_API_KEY，或者在文件 " + shown +
         " 中写入一行：AiApiKey=密钥" + chmod + "。";
}

AiSettingsResult Refused(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

std::string AiSettingsFilePath() { return AccountConfigFile("ai.conf"); }

AiSettingsResult LoadAiSettings() {
  FoundSetting url{NonEmptyVariable(kEndpointVariable), "环境变量 TAVUNO_AI_ENDPOINT_URL"};
  FoundSetting key{NonEmptyVariable(kApiKeyVariable), "环境变量 TAVUNO_AI_API_KEY"};
  FoundSetting model{NonEmptyVariable(kModelVariable), "环境变量 TAVUNO_AI_MODEL"};
  std::optional<std::string> system_prompt = NonEmptyVariable(kSystemPromptVariable);

  const std::string path = AiSettingsFilePath();
  // The model counts here although it has a default, because the file may name another. So with
  // URL and key in the environment but no model, a file with refused permissions still stops the
  // request.
  const bool file_needed = !url.value || !key.value || !model.value;
  if (file_needed || !system_prompt) {
    const std::string shown = ShownPath(path);
    FileSettings file = ReadAiSettingsFile(path);
    // The fresh FileSettings has state kAbsent, so the switch below refuses nothing and the prompt
    // stays unset.
    if (!file_needed && file.state != SettingsFileState::kRead) file = {};
    switch (file.state) {
      case SettingsFileState::kTooOpen:
        return Refused("设置文件 " + shown +
                       " 可以被其他用户读取或修改，为了保护密钥，程序不使用它。请执行 chmod 600 " +
                       shown + " 后再试。");
      case SettingsFileState::kOtherOwner:
        return Refused(
            "设置文件 " + shown +
            " 属于另一个用户，那个用户可以改动它，为了保护密钥，程序不使用它。请用你自己的"
            "用户重新创建这个文件（或者执行 chown 把它改为属于你），再执行 chmod 600 " +
            shown + " 后再试。");
      case SettingsFileState::kUnreadable:
        return Refused("无法读取设置文件 " + shown +
                       "。请检查这个文件，或者改用环境变量 TAVUNO_AI_ENDPOINT_URL、"
                       "TAVUNO_AI_API_KEY 和 TAVUNO_AI_MODEL。");
      case SettingsFileState::kAbsent:
      case SettingsFileState::kRead:
        break;
    }
    // Value and place are replaced together; otherwise a later refusal would blame the environment
    // variable for a value from the file.
    if (!url.value && file.endpoint_url) url = {file.endpoint_url, "文件 " + shown};
    if (!key.value && file.api_key) key = {file.api_key, "文件 " + shown};
    if (!model.value && file.model) model = {file.model, "文件 " + shown};
    if (!system_prompt) system_prompt = std::move(file.system_prompt);
  }

  if (!url.value || !key.value) return Refused(MissingMessage(!url.value, !key.value, path));
  // These checks cover values from both sources. The messages name the place and the rule but
  // never quote the value, which keeps the key out of them.
  if (!IsAcceptedUrl(*url.value)) {
    return Refused(
        "AI 云代码的服务地址 AiEndpointUrl 不正确：它必须以 http:// 或 https:// "
        "开头，并且不能含有单引号、空白或控制字符。请在" +
        url.place + " 中改正。");
  }
  if (!FitsInShellQuotes(*key.value)) {
    return Refused("AI 云代码的密钥 AiApiKey 不正确：它不能含有单引号、空白或控制字符。请在" +
                   key.place + " 中改正。");
  }
  if (model.value && !IsAcceptedModel(*model.value)) {
    return Refused(
        "AI 云代码的模型名称 AiModel "
        "不正确：它不能含有单引号、双引号、反斜杠、空白或控制字符。请在" +
        model.place + " 中改正。");
  }
  return {AiSettings{std::move(*url.value), std::move(*key.value),
                     model.value ? std::move(*model.value) : std::string(kDefaultAiModel),
                     system_prompt.value_or(std::string())},
          {}};
}

}  // namespace tavuno
