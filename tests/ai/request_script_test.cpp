#include "ai/request_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/line_breaks.h"
#include "process/run_command.h"
#include "tests/ai/random_pieces.h"
#include "tests/ai/tiny_json.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::JsonValue;
using testing::TinyJsonParser;

constexpr char kUrl[] = "https://chat.example.com/v1/chat/completions";
constexpr char kKey[] = "abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST";

TEST(BuildRequestScriptTest, WholeScriptByteForByte) {
  const std::string expected =
      "curl -o ruvo.xls --max-filesize 4194304 -X POST "
      "'https://chat.example.com/v1/chat/completions' \\\n"
      "-H @- <<< 'Authorization: Bearer abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST' \\\n"
      "--header 'Content-Type: application/json' \\\n"
      "--data '{\n"
      "    \"model\":\"generalv3.5\",\n"
      "    \"messages\": [\n"
      "        {\n"
      "            \"role\": \"user\",\n"
      " \"content\": \"Python编程实现 猜数字\"\n"
      "        }\n"
      "    ],\n"
      "    \"stream\": true\n"
      "}'\n";
  EXPECT_EQ(BuildRequestScript("猜数字", kUrl, kKey), expected);
  EXPECT_EQ(BuildRequestScript("猜数字", AiSettings{kUrl, kKey}), expected);

  std::string other_model = expected;
  other_model.replace(other_model.find("generalv3.5"), 11, "qwen2.5-coder:7b");
  EXPECT_EQ(BuildRequestScript("猜数字", AiSettings{kUrl, kKey, "qwen2.5-coder:7b"}), other_model);
}

TEST(BuildRequestScriptTest, SystemPromptIsAMessageBeforeTheRequest) {
  const std::string expected =
      "curl -o ruvo.xls --max-filesize 4194304 -X POST "
      "'https://chat.example.com/v1/chat/completions' \\\n"
      "-H @- <<< 'Authorization: Bearer abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST' \\\n"
      "--header 'Content-Type: application/json' \\\n"
      "--data '{\n"
      "    \"model\":\"generalv3.5\",\n"
      "    \"messages\": [\n"
      "        {\n"
      "            \"role\": \"system\",\n"
      "            \"content\": \"写短程序，注释用中文\\nIt\\u0027s \\\"ok\\\"\"\n"
      "        },\n"
      "        {\n"
      "            \"role\": \"user\",\n"
      " \"content\": \"Python编程实现 猜数字\"\n"
      "        }\n"
      "    ],\n"
      "    \"stream\": true\n"
      "}'\n";
  EXPECT_EQ(BuildRequestScript("猜数字", AiSettings{kUrl, kKey, kDefaultAiModel,
                                                    "写短程序，注释用中文\nIt's \"ok\""}),
            expected);
}

TEST(BuildRequestScriptTest, TemplateHasThirteenLinesAndAThirtyTwoBytePrefix) {
  const auto lines = RequestTemplateLines(kUrl, kKey);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[kContentLineIndex], " \"content\": \"Python编程实现 \"");
  EXPECT_EQ(ContentLine("").size(), 32u + 1u);
  EXPECT_EQ(SplitFileText(BuildRequestScript("", kUrl, kKey)), lines);
}

TEST(BuildRequestScriptTest, TitleEscapes) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"", ""},
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"it's", "it\\u0027s"},
      {"\n\r\t\b\f", "\\n\\r\\t\\b\\f"},
      {std::string("\x00\x01\x1f", 3), "\\u0000\\u0001\\u001f"},
      {"\x7f $`;| 你好", "\x7f $`;| 你好"},
      {"  untrimmed  ", "  untrimmed  "},
  };
  for (const auto& [title, escaped] : rows) {
    EXPECT_EQ(EscapeTitleForRequest(title), escaped) << title;
    EXPECT_EQ(ContentLine(title), " \"content\": \"Python编程实现 " + escaped + "\"");
  }
}

std::string RandomTitle(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"'",
                                                  "\"",
                                                  "\\",
                                                  "$",
                                                  "`",
                                                  ";",
                                                  "|",
                                                  "\n",
                                                  "\t",
                                                  "\r",
                                                  " ",
                                                  "\x01",
                                                  "\x1b",
                                                  "\x1f",
                                                  "\x7f",
                                                  "中文",
                                                  "猜数字",
                                                  "$(touch pwned)",
                                                  "`touch pwned`",
                                                  "'; touch pwned; '",
                                                  "\\u0027",
                                                  "\\n",
                                                  "&&",
                                                  "#",
                                                  "!",
                                                  "*",
                                                  "~",
                                                  "{",
                                                  "}",
                                                  "%s",
                                                  "a"};
  return testing::JoinRandomPieces(random, pieces, 0, 8);
}

// Every other script asks for a model of its own; every third has no system
// prompt.
std::string Model(int i) { return i % 2 == 0 ? kDefaultAiModel : "qwen2.5-coder:7b"; }
bool HasSystemPrompt(int i) { return i % 3 != 0; }

std::vector<std::string> SplitAtNul(const std::string& record) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t nul = record.find('\0'); nul != std::string::npos;
       nul = record.find('\0', start)) {
    words.push_back(record.substr(start, nul - start));
    start = nul + 1;
  }
  return words;
}

// Each script goes through the real bash to a curl that only writes down its
// arguments: whatever the title holds, curl gets the same options and a body
// whose content is the request text. One bash runs all scripts in turn.
TEST(RequestScriptThroughBashTest, AnyTitleReachesCurlAsJsonContent) {
  testing::TempDir dir;
  testing::TempDir tools;
  testing::WriteExecutable(
      tools / "curl",
      "#!/bin/bash\nprintf '%s\\0' \"$#\" \"$@\" \"$(cat)\" >> \"$TAVUNO_CURL_RECORD\"\n");
  testing::ScopedEnv path("PATH", tools.path().string() + ":" + std::getenv("PATH"));
  testing::ScopedEnv record("TAVUNO_CURL_RECORD", dir / "record");
  testing::ScopedCurrentDir cwd(dir.path());

  constexpr int kTitles = 250;
  std::mt19937 random(31337);
  std::vector<std::string> titles;
  std::vector<std::string> prompts;
  for (int i = 0; i < kTitles; ++i) {
    titles.push_back(RandomTitle(random));
    prompts.push_back(HasSystemPrompt(i) ? "p" + RandomTitle(random) : "");
    testing::WriteFile(
        dir / ("script" + std::to_string(i) + ".sh"),
        BuildRequestScript(titles.back(), AiSettings{kUrl, kKey, Model(i), prompts.back()}));
  }
  ASSERT_TRUE(RunProgram({"bash", "-c",
                          "for i in $(seq 0 " + std::to_string(kTitles - 1) +
                              "); do bash script$i.sh || exit 1; done"})
                  .success);
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

  const std::vector<std::string> words = SplitAtNul(testing::ReadFile(dir / "record"));
  std::size_t next = 0;
  for (int i = 0; i < kTitles; ++i) {
    SCOPED_TRACE("title " + std::to_string(i) + " [" + titles[i] + "] prompt [" + prompts[i] + "]");
    ASSERT_LT(next, words.size());
    ASSERT_EQ(words[next], "13");
    const std::vector<std::string> options(words.begin() + next + 1, words.begin() + next + 13);
    const std::string& body_text = words[next + 13];
    const std::string& standard_input = words[next + 14];
    next += 15;
    ASSERT_EQ(options, (std::vector<std::string>{"-o", "ruvo.xls", "--max-filesize", "4194304",
                                                 "-X", "POST", kUrl, "-H", "@-", "--header",
                                                 "Content-Type: application/json", "--data"}));
    ASSERT_EQ(standard_input, std::string("Authorization: Bearer ") + kKey);

    std::optional<JsonValue> body = TinyJsonParser::Parse(body_text);
    ASSERT_TRUE(body.has_value()) << body_text;
    using Object = std::map<std::string, JsonValue>;
    ASSERT_EQ(std::get<Object>(body->value).size(), 3u);
    ASSERT_EQ(std::get<std::string>(body->Member("model")->value), Model(i));
    ASSERT_EQ(std::get<bool>(body->Member("stream")->value), true);
    const JsonValue* messages = body->Member("messages");
    const std::size_t first = HasSystemPrompt(i) ? 1 : 0;
    if (HasSystemPrompt(i)) {
      const JsonValue* system = messages->Element(0);
      ASSERT_NE(system, nullptr);
      ASSERT_EQ(std::get<std::string>(system->Member("role")->value), "system");
      ASSERT_EQ(std::get<std::string>(system->Member("content")->value), prompts[i]);
    }
    const JsonValue* message = messages->Element(first);
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(messages->Element(first + 1), nullptr);
    ASSERT_EQ(std::get<Object>(message->value).size(), 2u);
    ASSERT_EQ(std::get<std::string>(message->Member("role")->value), "user");
    ASSERT_EQ(std::get<std::string>(message->Member("content")->value),
              "Python编程实现 " + titles[i]);
  }
  EXPECT_EQ(next, words.size());
}

}  // namespace
}  // namespace tavuno
