/*
 * Checks how LoadAiSettings combines environment variables with ai.conf, and when it refuses to
 * give settings. The fixture points XDG_CONFIG_HOME at a temporary folder and blanks the
 * variables, so the account running the tests does not influence them. Most cases are rows of one
 * table, loaded in this process. The FIFO and ownership tests go through ProbeSettings instead,
 * because there the load might block or has to run under another user id.
 */
#include "ai/ai_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "process/run_command.h"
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
  // These two come last and have initializers so that a row can leave them out. Fields are filled
  // in order, so a row that sets env_prompt must also give env_model, if need be as "".
  std::string env_model = {};   // empty: not set
  std::string env_prompt = {};  // empty: not set
};

// config_ has to stay the first member: config_home_ and path_ are built from it, and members are
// constructed in the order they are declared.
class AiSettingsTest : public ::testing::Test {
 protected:
  testing::TempDir config_;
  testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", config_.path().string()};
  testing::ScopedEnv url_{"TAVUNO_AI_ENDPOINT_URL", ""};
  testing::ScopedEnv key_{"TAVUNO_AI_API_KEY", ""};
  testing::ScopedEnv model_{"TAVUNO_AI_MODEL", ""};
  testing::ScopedEnv prompt_{"TAVUNO_AI_SYSTEM_PROMPT", ""};
  std::string path_ = config_ / "tavuno/ai.conf";
};

TEST_F(AiSettingsTest, Table) {
  // A complete file for rows to extend: adding "AiModel=..." makes it a third line, and without
  // one the default model is expected.
  const std::string file = "AiEndpointUrl=" + std::string(kUrl) + "\nAiApiKey=" + kKey + "\n";
  // The repair command that a message about an open file must quote, with the full path.
  const std::string chmod = "chmod 600 " + path_;
  // What an open file leads to depends on what the environment leaves for it to supply. With URL,
  // key and model all set, a 0644 file does no harm and loading succeeds; with the model left out,
  // the same mode is refused. Where just the system prompt is left, a 0666 file yields an empty
  // prompt and no refusal. Changing the precedence of the sources therefore means going through
  // these rows together.
  const std::vector<SettingsRow> rows = {
      {"environment", kUrl, kKey, std::nullopt, 0600, AiSettings{kUrl, kKey}, {}},
      {"environment wins over an open file",
       kUrl,
       kKey,
       "AiEndpointUrl=http://other/\nAiApiKey=other\n",
       0644,
       AiSettings{kUrl, kKey, "m-1"},
       {},
       "m-1"},
      {"an open file is refused while it may still give the model",
       kUrl,
       kKey,
       "AiModel=other\n",
       0644,
       std::nullopt,
       {chmod}},
      {"model from the file",
       "",
       "",
       file + "AiModel=qwen2.5-coder:7b\n",
       0600,
       AiSettings{kUrl, kKey, "qwen2.5-coder:7b"},
       {}},
      {"model from the environment wins",
       "",
       "",
       file + "AiModel=qwen2.5-coder:7b\n",
       0600,
       AiSettings{kUrl, kKey, "gpt-4o-mini"},
       {},
       "gpt-4o-mini"},
      {"empty model in the file: the default",
       "",
       "",
       file + "AiModel=\n",
       0600,
       AiSettings{kUrl, kKey, "generalv3.5"},
       {}},
      {"file", "", "", file, 0600, AiSettings{kUrl, kKey}, {}},
      {"a file a Windows editor saved: a byte-order mark and CR LF",
       "",
       "",
       "\xEF\xBB\xBF"
       "AiEndpointUrl=" +
           std::string(kUrl) + "\r\n# 机房的 AI\r\nAiApiKey=" + kKey + "\r\n",
       0600,
       AiSettings{kUrl, kKey},
       {}},
      {"a key with '=' in it",
       "",
       "",
       "AiEndpointUrl=" + std::string(kUrl) + "\nAiApiKey=sk-a=b==\n",
       0600,
       AiSettings{kUrl, "sk-a=b=="},
       {}},
      {"system prompt from the file, quotes and all",
       "",
       "",
       file + "AiSystemPrompt=只用 turtle，注释用中文 'ok' \"x\"\n",
       0600,
       AiSettings{kUrl, kKey, kDefaultAiModel, "只用 turtle，注释用中文 'ok' \"x\""},
       {}},
      {"system prompt from the environment wins",
       "",
       "",
       file + "AiSystemPrompt=from the file\n",
       0600,
       AiSettings{kUrl, kKey, kDefaultAiModel, "第一行\n'第二行'\t"},
       {},
       "",
       "第一行\n'第二行'\t"},
      {"system prompt from an own file while the rest comes from the environment",
       kUrl,
       kKey,
       "AiSystemPrompt=p\n",
       0600,
       AiSettings{kUrl, kKey, "m-1", "p"},
       {},
       "m-1"},
      {"an open file read for the system prompt alone gives none",
       kUrl,
       kKey,
       "AiSystemPrompt=other\n",
       0666,
       AiSettings{kUrl, kKey, "m-1", ""},
       {},
       "m-1"},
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
      {"model with a single quote",
       kUrl,
       kKey,
       std::nullopt,
       0600,
       std::nullopt,
       {"AiModel", "TAVUNO_AI_MODEL"},
       "a'b"},
      {"model with a double quote",
       "",
       "",
       file + "AiModel=a\"b\n",
       0600,
       std::nullopt,
       {"AiModel", path_}},
      {"model with a backslash", kUrl, kKey, std::nullopt, 0600, std::nullopt, {"AiModel"}, "a\\b"},
      {"model with a space", kUrl, kKey, std::nullopt, 0600, std::nullopt, {"AiModel"}, "a b"},
      {"model with a control byte",
       kUrl,
       kKey,
       std::nullopt,
       0600,
       std::nullopt,
       {"AiModel"},
       "a\x7f"},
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
    // Without this, a row that has no file would load the previous row's. It also clears away the
    // 0400 file of one row, which an ordinary user could not write over.
    std::filesystem::remove_all(config_ / "tavuno");
    if (row.file) {
      std::filesystem::create_directories(config_ / "tavuno");
      // The mode is set after the writing: a 0400 file could not be filled by an ordinary user,
      // and chmod, unlike creation, is not cut down by the umask, so 0666 really is 0666.
      testing::WriteFile(path_, *row.file);
      ::chmod(path_.c_str(), row.file_mode);
    }
    // All four are set in each turn, even to an empty value, so that no row inherits a variable
    // from the one before.
    testing::ScopedEnv url("TAVUNO_AI_ENDPOINT_URL", row.env_url);
    testing::ScopedEnv key("TAVUNO_AI_API_KEY", row.env_key);
    testing::ScopedEnv model("TAVUNO_AI_MODEL", row.env_model);
    testing::ScopedEnv prompt("TAVUNO_AI_SYSTEM_PROMPT", row.env_prompt);

    AiSettingsResult result = LoadAiSettings();
    if (row.settings) {
      // ASSERT and not EXPECT, since the lines below dereference the optional. A failure here ends
      // the test, and later rows do not run.
      ASSERT_TRUE(result.settings.has_value()) << result.message;
      EXPECT_EQ(result.settings->endpoint_url, row.settings->endpoint_url);
      EXPECT_EQ(result.settings->api_key, row.settings->api_key);
      EXPECT_EQ(result.settings->model, row.settings->model);
      EXPECT_EQ(result.settings->system_prompt, row.settings->system_prompt);
      continue;
    }
    ASSERT_FALSE(result.settings.has_value());
    // Pieces are compared, not whole messages, so the wording may change as long as the file, the
    // variable or the command to type is still named.
    for (const auto& piece : row.message_holds) {
      EXPECT_NE(result.message.find(piece), std::string::npos) << result.message << " / " << piece;
    }
    // A refusal must not repeat a key, not even the malformed one it complains about. The row's
    // own env_key covers keys from the environment; "abc def" and "other" are values that occur
    // inside the rows' files, where no field holds them separately.
    for (const std::string& secret :
         {std::string(kKey), row.env_key, std::string("abc def"), std::string("other")}) {
      // find("") returns 0 and never npos, so an empty env_key would fail each refused row that
      // has no key in the environment.
      if (!secret.empty()) {
        EXPECT_EQ(result.message.find(secret), std::string::npos);
      }
    }
  }
}

TEST_F(AiSettingsTest, WithoutXdgConfigHomeTheFileIsBelowHome) {
  testing::TempDir home;
  testing::ScopedEnv home_env("HOME", home.path().string());
  // Covers the fixture's value for this test. An empty XDG_CONFIG_HOME counts as not set, which
  // sends the lookup to .config below HOME.
  testing::ScopedEnv relative("XDG_CONFIG_HOME", "");
  // Asked before the file exists: the path has to follow from the environment alone, since
  // messages name it when there is no file yet.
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
  // On Linux a folder can be opened for reading and fails only when it is read, so a successful
  // open does not prove that there are settings to read.
  std::filesystem::create_directories(path_);  // a folder where the file should be
  AiSettingsResult result = LoadAiSettings();
  ASSERT_FALSE(result.settings.has_value());
  EXPECT_NE(result.message.find(path_), std::string::npos) << result.message;
}

// LoadAiSettings in a process of its own, ended after five seconds: what it
// printed, "settings <url> <model>" or "refused <message>".
std::string ProbeSettings(std::vector<std::string> prefix = {},
                          const std::string& probe = TAVUNO_AI_SETTINGS_PROBE) {
  // The prefix comes first, so {"setpriv", ...} becomes a command with the probe as its last
  // argument; an empty prefix runs the probe directly. The vector is a copy, and the caller can
  // use its own again.
  prefix.push_back(probe);
  RunOptions options;
  // Turns a load that hangs into a failed comparison instead of a test run that never ends.
  options.time_limit = std::chrono::seconds(5);
  return RunProgram(prefix, options).output;
}

// Opening a FIFO for reading waits for a writer; the settings must not.
TEST_F(AiSettingsTest, FifoIsRefusedAtOnce) {
  std::filesystem::create_directories(config_ / "tavuno");
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  const std::string printed = ProbeSettings();
  // A probe stopped by the time limit before it printed anything gives an empty string, which
  // fails here too. Only the start is compared, so the message may go on after the path.
  EXPECT_TRUE(printed.starts_with("refused 无法读取设置文件 " + path_)) << printed;
}

// Whoever owns the file may change the address the key goes to. The probe
// runs as another user through setpriv; nothing is left behind but the
// temporary folder, which the test removes.
TEST_F(AiSettingsTest, FileOfAnotherAccountIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users";
  // Plain numbers are enough for chown and setpriv; no account with these ids has to exist.
  constexpr uid_t kPupil = 4321;
  constexpr gid_t kGroup = 4322;
  std::filesystem::create_directories(config_ / "tavuno");
  // The pupil has to pass through both folders to reach ai.conf, whatever modes they were created
  // with. Otherwise the pupil's own file would be out of reach as well.
  std::filesystem::permissions(config_.path(), std::filesystem::perms(0755));
  std::filesystem::permissions(config_ / "tavuno", std::filesystem::perms(0755));
  testing::WriteFile(path_, "AiEndpointUrl=" + std::string(kUrl) + "\nAiApiKey=" + kKey + "\n");
  ::chmod(path_.c_str(), 0600);
  // The build folder may lie where the pupil cannot reach.
  const std::string probe = config_ / "probe";
  std::filesystem::copy_file(TAVUNO_AI_SETTINGS_PROBE, probe);
  // --clear-groups drops the supplementary groups of root, which the probe would otherwise keep
  // after the change of user.
  const std::vector<std::string> as_pupil = {
      "setpriv",       "--reuid", std::to_string(kPupil), "--regid", std::to_string(kGroup),
      "--clear-groups"};
  // The file names no model, so the default is expected after the URL.
  const std::string settings = "settings " + std::string(kUrl) + " generalv3.5\n";
  const std::string other_owner = "refused 设置文件 " + path_ + " 属于另一个用户";
  struct Row {
    std::string name;
    uid_t owner;
    std::vector<std::string> prefix;
    std::string printed_start;
  };
  // The second row needs the owner to be noticed although opening a 0600 file of root fails for
  // the pupil; a plain "cannot read" would not match. In the third, root could read the file
  // without trouble, so ownership is the sole ground for refusing.
  const std::vector<Row> rows = {
      {"the pupil's own file", kPupil, as_pupil, settings},
      {"root's file, which the pupil cannot open", 0, as_pupil, other_owner},
      {"the pupil's file read by root", kPupil, {}, other_owner},
      {"root's own file", 0, {}, settings},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The file stays 0600 in each row and only its owner and group change, so the outcome cannot
    // come from the check for open modes.
    ASSERT_EQ(::chown(path_.c_str(), row.owner, row.owner == 0 ? 0 : kGroup), 0);
    const std::string printed = ProbeSettings(row.prefix, probe);
    EXPECT_TRUE(printed.starts_with(row.printed_start)) << printed;
    if (row.printed_start == other_owner) {
      // The message has to offer both ways out: changing the owner with chown, or creating the
      // file anew.
      EXPECT_NE(printed.find("chown"), std::string::npos) << printed;
      EXPECT_NE(printed.find("重新创建"), std::string::npos) << printed;
    }
  }
}

}  // namespace
}  // namespace tavuno
