#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/ai/fake_chat_service.h"
#include "tests/window/ai_window_fixture.h"

namespace tavuno {
namespace {

using testing::ChatServiceMode;
using testing::FakeChatService;
using testing::ScopedEnv;

constexpr const char* kKey = testing::kTestApiKey;

class AiWindowTest : public testing::AiWindowFixture {
 protected:
  std::string ShownKinds() const {
    std::string kinds;
    for (const auto& box : form_->Boxes().Shown()) {
      kinds += box.kind == BoxKind::PlainMessage ? "plain " : "other ";
    }
    return kinds;
  }
};

TEST_F(AiWindowTest, ProgramForTheTitleLandsInBothEditors) {
  FakeChatService service(ChatServiceMode::kAnswer,
                          "好的：\n```python\nfor i in range(3):\n    print(\"你好\", i)\n```\n");
  UseService(service.endpoint_url());
  OpenWindow();
  form().edt1->SetText("打招呼");
  form().Session().Blanked();
  form().Button9->Click();
  const std::string program =
      "'''\n好的：\n'''\nfor i in range(3):\n    print(\"你好\", i)\n'''\n'''\n";
  EXPECT_EQ(form().SynEdit1->GetText(), program);
  EXPECT_EQ(form().SynEdit2->GetText(), program);
  EXPECT_EQ(form().Button9->Caption(), "AI云代码");
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  EXPECT_FALSE(std::filesystem::exists(program_dir_.path() / "a.sh"));
  EXPECT_TRUE(std::filesystem::exists(program_dir_.path() / "ruvo.xls"));
  EXPECT_NE(service.last_request().find("Python编程实现 打招呼"), std::string::npos);
  // The buffers below the window hold the stages of the answer.
  EXPECT_EQ(form().Memo6->Lines().Get(0), "'''");
  EXPECT_GT(form().Memo5->Lines().Count(), 4);
  EXPECT_EQ(form().Memo4->Lines().Get(0), "'''");
  // The title stays; a fresh program can always be saved.
  EXPECT_EQ(form().edt1->Text(), "打招呼");
  EXPECT_TRUE(form().Button1->Enabled());
}

TEST_F(AiWindowTest, NothingListeningEndsWithTheNetworkMessageAndGivesTheTextBack) {
  UseService("http://127.0.0.1:9/v1/chat/completions");  // the discard port: nothing listens
  OpenWindow();
  testing::WriteFile(program_dir_ / "ruvo.xls", "data: [DONE]\n");  // left from an earlier click
  form().Session().ReferenceTaken({"reference"});
  form().SynEdit1->SetText("first\n");
  form().SynEdit1->SetText("mine\n");
  const auto start = std::chrono::steady_clock::now();
  form().Button9->Click();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::PlainMessage);
  EXPECT_EQ(form().Boxes().Shown()[0].title, "");
  EXPECT_EQ(form().Boxes().Shown()[0].text, "网络不通，请检查网络后重试！");
  EXPECT_EQ(form().Button9->Caption(), "AI云代码");
  EXPECT_EQ(form().SynEdit1->GetText(), "mine\n");
  // The undo history is as before the click: one undo gives the text before.
  form().SynEdit1->Undo();
  EXPECT_EQ(form().SynEdit1->GetText(), "first\n");
  EXPECT_EQ(form().SynEdit2->GetText(), "reference\n");
  EXPECT_EQ(form().Memo4->Lines().Count(), 0);
  EXPECT_EQ(form().Memo5->Lines().Count(), 0);
  EXPECT_EQ(form().Memo6->Lines().Lines(), std::vector<std::string>{"'''"});
  EXPECT_FALSE(std::filesystem::exists(program_dir_.path() / "a.sh"));
}

// An answer that never ends, or one too long to be read, is not loaded: the
// pupil is told so soon, and the editor has its text and undo history back.
TEST_F(AiWindowTest, AnswerTooLongIsToldAndTheTextComesBack) {
  OpenWindow();
  form().Session().ReferenceTaken({"reference"});
  form().SynEdit1->SetText("first\n");
  form().SynEdit1->SetText("mine\n");
  form().Session().Blanked();
  const std::string twenty_megabytes = "x = '" + std::string(20 << 20, 'a') + "'";
  for (const auto& [mode, answer] : {std::pair{ChatServiceMode::kEndless, std::string()},
                                     std::pair{ChatServiceMode::kLongLine, twenty_megabytes}}) {
    FakeChatService service(mode, answer);
    SCOPED_TRACE(service.mode_name());
    UseService(service.endpoint_url());
    form().Boxes().ForgetShown();
    const auto start = std::chrono::steady_clock::now();
    form().Button9->Click();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(form().Boxes().Shown().size(), 1u) << ShownTexts();
    EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::PlainMessage);
    EXPECT_EQ(form().Boxes().Shown()[0].text, "AI 的回答太长了，没有装入。");
    EXPECT_EQ(form().Button9->Caption(), "AI云代码");
    EXPECT_EQ(form().SynEdit1->GetText(), "mine\n");
    EXPECT_EQ(form().SynEdit2->GetText(), "reference\n");
    EXPECT_FALSE(form().Button1->Enabled());
    EXPECT_FALSE(std::filesystem::exists(program_dir_.path() / "a.sh"));
  }
  form().SynEdit1->Undo();
  EXPECT_EQ(form().SynEdit1->GetText(), "first\n");
}

// An OpenAI-compatible stream: the answer's fences become the string quotes
// around its explanation, and the program can be saved.
TEST_F(AiWindowTest, OpenAiCompatibleStreamBecomesTheProgram) {
  FakeChatService service(
      ChatServiceMode::kOpenAi,
      "好的：\n```python\nfor i in range(3):\n    print(\"你好\", i)\n```\n试试看！\n");
  UseService(service.endpoint_url());
  OpenWindow();
  form().edt1->SetText("打招呼");
  form().SynEdit1->SetText("before\n");
  form().Session().Blanked();
  form().Button9->Click();
  const std::string program =
      "'''\n好的：\n'''\nfor i in range(3):\n    print(\"你好\", i)\n'''\n试试看！\n'''\n";
  EXPECT_EQ(form().SynEdit1->GetText(), program);
  EXPECT_EQ(form().SynEdit2->GetText(), program);
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  EXPECT_EQ(form().Button9->Caption(), "AI云代码");
  EXPECT_TRUE(form().Button1->Enabled());
  form().SynEdit1->Undo();  // the text before the click comes back
  EXPECT_EQ(form().SynEdit1->GetText(), "before\n");
}

// A service that refuses: its own words in a message, never the key, and
// the editor as it was.
TEST_F(AiWindowTest, ServiceErrorIsToldAndTheTextComesBack) {
  FakeChatService service(ChatServiceMode::kError,
                          std::string("Incorrect API key provided: ") + kKey);
  UseService(service.endpoint_url());
  OpenWindow();
  form().SynEdit1->SetText("mine\n");
  form().Session().ReferenceTaken({"reference"});
  form().Session().Blanked();
  form().Button9->Click();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::PlainMessage);
  const std::string& text = form().Boxes().Shown()[0].text;
  EXPECT_NE(text.find("Incorrect API key provided"), std::string::npos) << text;
  EXPECT_EQ(text.find(kKey), std::string::npos) << text;
  EXPECT_EQ(form().SynEdit1->GetText(), "mine\n");
  EXPECT_EQ(form().SynEdit2->GetText(), "reference\n");
  EXPECT_EQ(form().Button9->Caption(), "AI云代码");
  EXPECT_FALSE(form().Button1->Enabled());
}

// The pupil reads one sentence they can act on; the teacher finds what to
// set below it.
constexpr char kForThePupil[] = "AI 云代码还没有设置好，请老师帮忙设置。\n\n";

TEST_F(AiWindowTest, MissingSettingsChangeNothing) {
  OpenWindow();
  form().SynEdit1->SetText("keep me\n");
  form().Button9->Click();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].kind, BoxKind::PlainMessage);
  const std::string file = (config_dir_.path() / "tavuno/ai.conf").string();
  EXPECT_EQ(form().Boxes().Shown()[0].text,
            kForThePupil +
                std::string("没有设置 AI 云代码的服务地址和密钥。请设置环境变量 "
                            "TAVUNO_AI_ENDPOINT_URL 和 TAVUNO_AI_API_KEY，或者在文件 ") +
                file + " 中写入两行：AiEndpointUrl=服务地址 和 AiApiKey=密钥（然后执行 chmod 600 " +
                file + "）。");
  EXPECT_EQ(form().SynEdit1->GetText(), "keep me\n");
  EXPECT_EQ(form().Button9->Caption(), "AI 云代码");
  EXPECT_FALSE(std::filesystem::exists(program_dir_.path() / "a.sh"));
}

TEST_F(AiWindowTest, ReadableSettingsFileIsRefusedWithoutShowingTheKey) {
  std::filesystem::create_directories(config_dir_.path() / "tavuno");
  const std::string file = (config_dir_.path() / "tavuno/ai.conf").string();
  testing::WriteFile(file, "AiEndpointUrl=http://127.0.0.1:9/v1/chat/completions\nAiApiKey=" +
                               std::string(kKey) + "\n");
  ::chmod(file.c_str(), 0644);
  OpenWindow();
  form().Button9->Click();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  const std::string& text = form().Boxes().Shown()[0].text;
  EXPECT_TRUE(text.starts_with(kForThePupil)) << text;
  EXPECT_NE(text.find("chmod 600"), std::string::npos);
  EXPECT_EQ(text.find(kKey), std::string::npos);
}

TEST_F(AiWindowTest, UnwritableScriptShowsTheCreateErrorAndRunsNothing) {
  UseService("http://127.0.0.1:9/v1/chat/completions");
  OpenWindow();
  std::filesystem::create_directories(program_dir_.path() / "a.sh/inside");
  form().Button9->OnClick();
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  EXPECT_EQ(form().Boxes().Shown()[0].text,
            MessageBoxes::ErrorBoxText("Unable to create file \"a.sh\""));
  EXPECT_EQ(form().Button9->Caption(), "请稍候...");
  EXPECT_EQ(form().SynEdit1->LineCount(), 0);
  form().SynEdit1->Undo();  // the cleared text is not lost
  EXPECT_EQ(form().SynEdit1->Lines().Get(2), "           【安装说明】");
}

}  // namespace
}  // namespace tavuno
