#include "ai/ai_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

constexpr char kUrl[] = "https://chat.example.com/v1/chat/completions";
constexpr char kKey[] = "abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST";

struct SettingsRow {
  std::string name;
  std::string env_url, env_key;  // empty: not set
  std::optional<std::string> file;
  mode_t file_mode = 0600;
  // Expected settings, or else the pieces the message must hold.
  std::optional<AiSettings> settings;
  std::vector<std::string> message_holds;
};

class AiSettingsTest : public ::testing::Test {
 protected:
  testing::TempDir config_;
  testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", config_.path().string()};
  testing::ScopedEnv url_{"TAVUNO_AI_ENDPOINT_URL", ""};
  testing::ScopedEnv key_{"TAVUNO_AI_API_KEY", ""};
  std::string path_ = config_ / "tavuno/ai.conf";
};

TEST_F(AiSettingsTest, Table) {
  const std::string file = "AiEndpointUrl=" + std::string(kUrl) + "\nAiApiKey=" + kKey + "\n";
  const std::string chmod = "chmod 600 " + path_;
  const std::vector<SettingsRow> rows = {
      {"environment", kUrl, kKey, std::nullopt, 0600, AiSettings{kUrl, kKey}, {}},
      {"environment wins over an open file",
       kUrl,
       kKey,
       "AiEndpointUrl=http://other/\nAiApiKey=other\n",
       0644,
       AiSettings{kUrl, kKey},
       {}},
      {"file", "", "", file, 0600, AiSettings{kUrl, kKey}, {}},
      {"file with CR LF and other lines",
       "",
       "",
       "# AI\r\nAiApiKey=" + std::string(kKey) + "\r\n\r\nAiEndpointUrl=" + kUrl + "\r\n",
       0400,
       AiSettings{kUrl, kKey},
       {}},
      {"url from the environment, key from the file",
       kUrl,
       "",
       "AiApiKey=" + std::string(kKey) + "\n",
       0600,
       AiSettings{kUrl, kKey},
       {}},
      {"group may read the file", "", "", file, 0640, std::nullopt, {chmod, "其他用户"}},
      {"others may read the file", "", "", file, 0604, std::nullopt, {chmod}},
      {"group may write the file", "", "", file, 0620, std::nullopt, {chmod, "修改"}},
      {"others may write the file", "", "", file, 0602, std::nullopt, {chmod}},
      {"nothing set",
       "",
       "",
       std::nullopt,
       0600,
       std::nullopt,
       {"TAVUNO_AI_ENDPOINT_URL", "TAVUNO_AI_API_KEY", path_, "AiEndpointUrl=", "AiApiKey="}},
      {"key missing",
       kUrl,
       "",
       "AiEndpointUrl=http://x/\n",
       0600,
       std::nullopt,
       {"TAVUNO_AI_API_KEY", path_, "AiApiKey=", "密钥"}},
      {"empty url in the file",
       "",
       kKey,
       "AiEndpointUrl=\n",
       0600,
       std::nullopt,
       {"TAVUNO_AI_ENDPOINT_URL", path_, "AiEndpointUrl="}},
      {"url without http",
       "ftp://chat.example.com/",
       kKey,
       std::nullopt,
       0600,
       std::nullopt,
       {"http://", "https://", "TAVUNO_AI_ENDPOINT_URL"}},
      {"url with a quote",
       "",
       "",
       "AiEndpointUrl=http://x/'y\nAiApiKey=k\n",
       0600,
       std::nullopt,
       {"AiEndpointUrl", path_}},
      {"key with a quote",
       kUrl,
       "abc'def",
       std::nullopt,
       0600,
       std::nullopt,
       {"AiApiKey", "TAVUNO_AI_API_KEY"}},
      {"key with a space",
       "",
       "",
       "AiEndpointUrl=http://x/\nAiApiKey=abc def\n",
       0600,
       std::nullopt,
       {"AiApiKey", path_}},
      {"key with a tab", kUrl, "abc\tdef", std::nullopt, 0600, std::nullopt, {"AiApiKey"}},
      {"key with a control byte",
       kUrl,
       "abc\x1b[0mdef",
       std::nullopt,
       0600,
       std::nullopt,
       {"AiApiKey"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(config_ / "tavuno");
    if (row.file) {
      std::filesystem::create_directories(config_ / "tavuno");
      testing::WriteFile(path_, *row.file);
      ::chmod(path_.c_str(), row.file_mode);
    }
    testing::ScopedEnv url("TAVUNO_AI_ENDPOINT_URL", row.env_url);
    testing::ScopedEnv key("TAVUNO_AI_API_KEY", row.env_key);

    AiSettingsResult result = LoadAiSettings();
    if (row.settings) {
      ASSERT_TRUE(result.settings.has_value()) << result.message;
      EXPECT_EQ(result.settings->endpoint_url, row.settings->endpoint_url);
      EXPECT_EQ(result.settings->api_key, row.settings->api_key);
      continue;
    }
    ASSERT_FALSE(result.settings.has_value());
    for (const auto& piece : row.message_holds) {
      EXPECT_NE(result.message.find(piece), std::string::npos) << result.message << " / " << piece;
    }
    for (const std::string& secret :
         {std::string(kKey), row.env_key, std::string("abc def"), std::string("other")}) {
      if (!secret.empty()) {
        EXPECT_EQ(result.message.find(secret), std::string::npos);
      }
    }
  }
}

TEST_F(AiSettingsTest, WithoutXdgConfigHomeTheFileIsBelowHome) {
  testing::TempDir home;
  testing::ScopedEnv home_env("HOME", home.path().string());
  testing::ScopedEnv relative("XDG_CONFIG_HOME", "");
  EXPECT_EQ(AiSettingsFilePath(), home / ".config/tavuno/ai.conf");
  std::filesystem::create_directories(home / ".config/tavuno");
  testing::WriteFile(home / ".config/tavuno/ai.conf",
                     "AiEndpointUrl=http://127.0.0.1:1/\nAiApiKey=k\n");
  ::chmod((home / ".config/tavuno/ai.conf").c_str(), 0600);
  AiSettingsResult result = LoadAiSettings();
  ASSERT_TRUE(result.settings.has_value()) << result.message;
  EXPECT_EQ(result.settings->endpoint_url, "http://127.0.0.1:1/");
}

TEST_F(AiSettingsTest, UnreadableFileIsNamed) {
  std::filesystem::create_directories(path_);  // a folder where the file should be
  AiSettingsResult result = LoadAiSettings();
  ASSERT_FALSE(result.settings.has_value());
  EXPECT_NE(result.message.find(path_), std::string::npos) << result.message;
}

}  // namespace
}  // namespace tavuno
