#include "ai/ai_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "base/account_config.h"
#include "base/line_breaks.h"
#include "base/text_lines.h"

namespace tavuno {
namespace {

constexpr std::string_view kEndpointVariable = "TAVUNO_AI_ENDPOINT_URL";
constexpr std::string_view kEndpointEntry = "AiEndpointUrl=";
constexpr std::string_view kKeyEntry = "AiApiKey=";
constexpr std::string_view kModelVariable = "TAVUNO_AI_MODEL";
constexpr std::string_view kModelEntry = "AiModel=";
constexpr std::string_view kSystemPromptVariable = "TAVUNO_AI_SYSTEM_PROMPT";
constexpr std::string_view kSystemPromptEntry = "AiSystemPrompt=";

std::optional<std::string> NonEmptyVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// What the message calls the settings file.
std::string ShownPath(const std::string& path) {
  return path.empty() ? "~/.config/tavuno/ai.conf" : path;
}

// A value from the environment or the file, and where the pupil changes it.
struct FoundSetting {
  std::optional<std::string> value;
  std::string place;
};

struct SettingsFile {
  enum class State { kAbsent, kRead, kUnreadable, kTooOpen, kOtherOwner } state = State::kAbsent;
  std::optional<std::string> endpoint_url;
  std::optional<std::string> api_key;
  std::optional<std::string> model;
  std::optional<std::string> system_prompt;
};

// Whoever owns the file may rewrite it, and with it the address the key is
// sent to.
bool OwnedByAnother(const struct stat& status) { return status.st_uid != ::geteuid(); }

SettingsFile ReadSettingsFile(const std::string& path) {
  SettingsFile file;
  if (path.empty()) return file;
  // Without O_NONBLOCK a FIFO under this name would hold the window until
  // someone writes to it; only a regular file is read after the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return file;
    // Another account's private file cannot be opened; saying whose it is
    // tells the pupil more than "cannot read".
    struct stat status {};
    const bool foreign = errno == EACCES && ::stat(path.c_str(), &status) == 0 &&
                         S_ISREG(status.st_mode) && OwnedByAnother(status);
    file.state = foreign ? SettingsFile::State::kOtherOwner : SettingsFile::State::kUnreadable;
    return file;
  }
  // Type, owner and mode are checked on the open file, so the file read is
  // the file checked.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    file.state = SettingsFile::State::kUnreadable;
    return file;
  }
  if (OwnedByAnother(status)) {
    ::close(fd);
    file.state = SettingsFile::State::kOtherOwner;
    return file;
  }
  // Whoever may write the file may add an address of their own and so
  // receive the key with the next request.
  if (status.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) {
    ::close(fd);
    file.state = SettingsFile::State::kTooOpen;
    return file;
  }
  std::string contents;
  const bool read = ReadAll(fd, contents);
  ::close(fd);
  if (!read) {
    file.state = SettingsFile::State::kUnreadable;
    return file;
  }
  file.state = SettingsFile::State::kRead;
  for (const std::string& line : SplitFileText(contents)) {
    std::string_view entry = line;
    if (entry.starts_with(kEndpointEntry)) {
      file.endpoint_url = std::string(entry.substr(kEndpointEntry.size()));
    } else if (entry.starts_with(kKeyEntry)) {
      file.api_key = std::string(entry.substr(kKeyEntry.size()));
    } else if (entry.starts_with(kModelEntry)) {
      file.model = std::string(entry.substr(kModelEntry.size()));
    } else if (entry.starts_with(kSystemPromptEntry)) {
      file.system_prompt = std::string(entry.substr(kSystemPromptEntry.size()));
    }
  }
  for (auto* value : {&file.endpoint_url, &file.api_key, &file.model, &file.system_prompt}) {
    if (*value && (*value)->empty()) value->reset();
  }
  return file;
}

// Single quotes, white space and control bytes would end or break the
// single-quoted shell word the value stands in.
bool FitsInShellQuotes(std::string_view value) {
  for (char byte : value) {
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
  const bool file_needed = !url.value || !key.value || !model.value;
  if (file_needed || !system_prompt) {
    const std::string shown = ShownPath(path);
    SettingsFile file = ReadSettingsFile(path);
    if (!file_needed && file.state != SettingsFile::State::kRead) file = {};
    switch (file.state) {
      case SettingsFile::State::kTooOpen:
        return Refused("设置文件 " + shown +
                       " 可以被其他用户读取或修改，为了保护密钥，程序不使用它。请执行 chmod 600 " +
                       shown + " 后再试。");
      case SettingsFile::State::kOtherOwner:
        return Refused(
            "设置文件 " + shown +
            " 属于另一个用户，那个用户可以改动它，为了保护密钥，程序不使用它。请用你自己的"
            "用户重新创建这个文件（或者执行 chown 把它改为属于你），再执行 chmod 600 " +
            shown + " 后再试。");
      case SettingsFile::State::kUnreadable:
        return Refused("无法读取设置文件 " + shown +
                       "。请检查这个文件，或者改用环境变量 TAVUNO_AI_ENDPOINT_URL、"
                       "TAVUNO_AI_API_KEY 和 TAVUNO_AI_MODEL。");
      case SettingsFile::State::kAbsent:
      case SettingsFile::State::kRead:
        break;
    }
    if (!url.value && file.endpoint_url) url = {file.endpoint_url, "文件 " + shown};
    if (!key.value && file.api_key) key = {file.api_key, "文件 " + shown};
    if (!model.value && file.model) model = {file.model, "文件 " + shown};
    if (!system_prompt) system_prompt = std::move(file.system_prompt);
  }

  if (!url.value || !key.value) return Refused(MissingMessage(!url.value, !key.value, path));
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
