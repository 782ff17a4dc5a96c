/*
 * Hands complete response bodies to InterpretResponse and checks which kind comes back: a program,
 * the design's stream or a service error, with the matching lines or message. The bodies come from
 * the builders in chat_bodies.h or are written out where a case needs an odd shape. Error wording,
 * key masking and HTML text are also tested one level down, through ServiceErrorMessage,
 * LooksLikeHtml and TextOfHtmlPage. The last test takes ProgramFromAnswer on the uncut answer as
 * its reference. Random generators have fixed seeds, so a failing case comes back on the next run.
 */
#include "ai/chat_response.h"

#include <gtest/gtest.h>

#include <random>

#include "ai/answer_program.h"
#include "ai/service_error_message.h"
#include "base/line_breaks.h"
#include "base/line_trim.h"
#include "tests/ai/chat_bodies.h"
#include "tests/ai/random_pieces.h"

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;
using Kind = ChatResponse::Kind;
using namespace testing;

// Twenty characters, a colon, twenty more. The quote test cuts off the first twenty and expects
// that part to stay readable, so the length before the colon matters.
constexpr char kKey[] = "abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST";
// Each service error starts with this sentence. What follows is either the quoted reply or the
// sentence for an answer without content.
constexpr char kRefused[] = "AI 云代码服务拒绝了请求或者出了错，没有给出程序。";

// Holds what the transport has to escape or keep together: quotes, < and >, a backslash at a line
// end, line breaks and characters of several bytes.
const std::string kAnswer =
    "下面是程序：\n```python\nprint(\"你好\")\nif a < b or \\\n    b > c:\n    pass\n```\n说明。\n";
// The fence lines are gone, the code between them is unchanged, and the prose before and after it
// is wrapped in ''' lines so that the whole remains valid Python.
const Lines kProgram = {"'''",        "下面是程序：", "'''", "print(\"你好\")", "if a < b or \\",
                        "    b > c:", "    pass",     "'''", "说明。",          "'''"};

// Seeds a new generator on each call, so the same text is cut at the same places in every row,
// whatever order the rows run in.
std::vector<std::string> Pieces(std::string_view text) {
  std::mt19937 random(11);
  return CutIntoPieces(text, random);
}

TEST(InterpretResponseTest, EachFormatOfAnswer) {
  struct Row {
    std::string name;
    std::string body;
    Lines program;
  };
  // An OpenAI-compatible stream with one line in the design's layout put just before the end mark.
  // That single line must turn the whole body into a design stream. The answer does not contain
  // the end mark itself, so find meets the real one.
  std::string design_line_among_chunks = OpenAiStreamBody(Pieces(kAnswer));
  design_line_among_chunks.insert(design_line_among_chunks.find("data: [DONE]"),
                                  DesignStreamLine("x"));
  // In the plainest stream the three false values switch off reasoning, data_without_space and
  // index_after_delta; the other two fields are false by default. The one-piece body has no line
  // break at its end, yet its last line must count, and the break inside its content must not add
  // an empty program line.
  const std::vector<Row> rows = {
      {"OpenAI-compatible pieces of 1 to 5 characters", OpenAiStreamBody(Pieces(kAnswer)),
       kProgram},
      {"a comment line, event: lines and CR LF",
       OpenAiStreamBody(Pieces(kAnswer), {.comments_and_events = true, .crlf = true}), kProgram},
      {"the plainest stream", OpenAiStreamBody(Pieces(kAnswer), {false, false, false}), kProgram},
      {"one piece, no [DONE]",
       "data: {\"choices\":[{\"delta\":{\"content\":\"print(1)\\n\"},\"index\":0,"
       "\"finish_reason\":\"stop\"}]}",
       {"print(1)"}},
      {"after [DONE] nothing counts",
       "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"a\"}}]}\n"
       "data: [DONE]\ndata: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"b\"}}]}\n",
       {"a"}},
      {"non-streamed JSON over several lines", NonStreamedBody(kAnswer), kProgram},
      {"code 0 beside the choices is no error",
       "{\"code\":0,\"message\":\"Success\",\"choices\":[{\"message\":{\"content\":\"x = 1\"}}]}",
       {"x = 1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ChatResponse response = InterpretResponse(row.body, kKey);
    EXPECT_EQ(response.kind, Kind::kProgram) << response.error_message;
    EXPECT_EQ(response.program_lines, row.program);
  }

  // A design stream is not compared with kProgram: its buffers must equal those ProcessResponse
  // gives for the same body split into lines.
  for (const std::string& body : {DesignStreamBody(kAnswer), design_line_among_chunks}) {
    const ChatResponse response = InterpretResponse(body, kKey);
    ASSERT_EQ(response.kind, Kind::kDesignStream);
    const AnswerBuffers design = ProcessResponse(SplitFileText(body));
    EXPECT_EQ(response.design.response_lines, design.response_lines);
    EXPECT_EQ(response.design.fragment_lines, design.fragment_lines);
    EXPECT_EQ(response.design.answer_text, design.answer_text);
    EXPECT_EQ(response.design.program_lines, design.program_lines);
  }
}

TEST(InterpretResponseTest, EachWayOfFailing) {
  struct Row {
    std::string name;
    std::string body;
    std::string quote;  // empty: the message for an answer without content
  };
  // A readable message is quoted alone when the reply has one, as in error.message, a plain error
  // string, message, detail or an HTML title. Other JSON and JSON cut short are quoted as they
  // came. Thinking and whitespace do not count as content, so those rows expect the message for an
  // empty answer.
  const std::vector<Row> rows = {
      {"error object as the body", ErrorObjectBody("Incorrect API key provided"),
       "“Incorrect API key provided”"},
      {"error object mid-stream", ErrorMidStreamBody("Rate limit reached"), "“Rate limit reached”"},
      {"error object without a message", "{\"error\":\"model not found\"}", "“model not found”"},
      {"code and message", CodeErrorBody("AppIdNoAuthError"), "“AppIdNoAuthError”"},
      {"code and message as a data line",
       "data: {\"code\":10163,\"message\":\"参数错误\"}\n\ndata: [DONE]\n", "“参数错误”"},
      {"other JSON with a detail", "{\"detail\":\"Not Found\"}", "“Not Found”"},
      {"other JSON", "[1, 2]", "“[1, 2]”"},
      {"HTML page", HtmlPageBody(), "“502 Bad Gateway”"},
      {"plain text", "upstream connect error or disconnect/reset before headers\n",
       "“upstream connect error or disconnect/reset before headers”"},
      {"JSON cut short", "{\"choices\":[{\"message\":{\"content\":\"x",
       "“{\"choices\":[{\"message\":{\"content\":\"x”"},
      {"a stream with no content", EmptyStreamBody(), ""},
      {"a stream of thinking only",
       "data: {\"choices\":[{\"index\":0,\"delta\":{\"reasoning_content\":\"嗯\"}}]}\n", ""},
      {"blank content", NonStreamedBody(" \n\t"), ""},
      {"only [DONE]", "data: [DONE]\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ChatResponse response = InterpretResponse(row.body, kKey);
    EXPECT_EQ(response.kind, Kind::kServiceError);
    // The mid-stream row has already delivered content when its error arrives; that partial text
    // must not be handed out as a program.
    EXPECT_TRUE(response.program_lines.empty());
    EXPECT_TRUE(response.error_message.starts_with(kRefused)) << response.error_message;
    if (row.quote.empty()) {
      EXPECT_EQ(response.error_message, std::string(kRefused) + "它的回答里没有任何内容。");
    } else {
      EXPECT_EQ(response.error_message, std::string(kRefused) + "服务的回答是：" + row.quote);
    }
  }
}

// Nesting a million deep must neither crash the parse nor the quote.
TEST(InterpretResponseTest, DeeplyNestedRepliesAreRefusedCalmly) {
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  const std::string deep_error = "{\"error\":" + deep + "}";
  // The nesting is tried as the whole body, as a data line, and inside an error value in both
  // places, because the error value is also what gets quoted.
  for (const std::string& body :
       {deep, "data: " + deep + "\n", deep_error, "data: " + deep_error}) {
    const ChatResponse response = InterpretResponse(body, kKey);
    EXPECT_EQ(response.kind, Kind::kServiceError);
    // Counts bytes, not characters: two million brackets must shrink to a short quote.
    EXPECT_LT(response.error_message.size(), 1000u);
  }
}

// Each chunk is parsed as a string of its own: a NUL byte must not end the
// JSON early and let what follows it pass unread.
TEST(InterpretResponseTest, ValueWithANulByteAfterItIsNoAnswer) {
  const std::string value = "{\"choices\":[{\"message\":{\"content\":\"print(1)\"}}]}";
  // The NUL is added as a std::string of length one, since a NUL inside a C string literal would
  // end the concatenation there.
  for (const std::string& body :
       {value + std::string(1, '\0') + "tail", "data: " + value + std::string(1, '\0') + "}\n"}) {
    EXPECT_NE(InterpretResponse(body, kKey).kind, Kind::kProgram);
  }
  // The same value without the NUL is accepted, which shows that the refusals above come from the
  // added bytes.
  EXPECT_EQ(InterpretResponse(value, kKey).kind, Kind::kProgram);
}

TEST(ServiceErrorMessageTest, QuoteIsReadableShortAndWithoutTheKey) {
  const std::string chinese_250 = [] {
    std::string text;
    for (int i = 0; i < 250; ++i) text += "错";
    return text;
  }();
  // Each of these characters takes three bytes in UTF-8, so 600 bytes are exactly 200 characters,
  // the longest quote that is not cut.
  const std::string chinese_200 = chinese_250.substr(0, 600);
  // Masking comes before cutting: 190 letters, a space and the 41-character key make 232
  // characters, but 195 once masked, so no …… follows. The limit counts characters: 199 letters
  // and two Chinese ones keep the first of the two. Runs of whitespace and control bytes become
  // one space, and each invalid byte becomes its own replacement character. The explicit length 12
  // takes in the NULs, including the literal's terminator.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {std::string(kKey) + " is wrong: " + kKey + kKey, "**** is wrong: ********"},
      {"key\tprefix " + std::string(kKey).substr(0, 20) + "…", "key prefix abcdefghijABCDEFGHIJ…"},
      {"  line one\r\n\r\n  line\x01two \n", "line one line two"},
      {"bad \xff byte \xe4\xb8", "bad \xEF\xBF\xBD byte \xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("nul\0\0bytes\0", 12), "nul bytes"},
      {chinese_200, chinese_200},
      {chinese_250, chinese_200 + "……"},
      {std::string(199, 'a') + "中文", std::string(199, 'a') + "中……"},
      {std::string(190, 'a') + " " + kKey, std::string(190, 'a') + " ****"},
  };
  for (const auto& [reply, quote] : rows) {
    EXPECT_EQ(ServiceErrorMessage(reply, kKey),
              std::string(kRefused) + "服务的回答是：“" + quote + "”")
        << reply;
  }
  EXPECT_EQ(ServiceErrorMessage(" \n", kKey), std::string(kRefused) + "它的回答里没有任何内容。");
  EXPECT_EQ(ServiceErrorMessage("key", ""), std::string(kRefused) + "服务的回答是：“key”");
}

TEST(ServiceErrorMessageTest, PagesAreKnownByTheirTagsInEitherCase) {
  struct Row {
    std::string reply;
    bool is_page;
    std::string text;
  };
  // A closed title gives its text alone. Otherwise each tag becomes one space, so two tags on
  // either side of Down leave two spaces there; nothing is trimmed at this stage. An unfinished
  // tag also becomes a space, and a NUL inside a tag name keeps it from matching.
  const std::vector<Row> rows = {
      {"<!DOCTYPE html><HTML><HEAD><TITLE>403 Forbidden</TITLE></HEAD></HTML>", true,
       "403 Forbidden"},
      {"\r\n<Html><TiTle>Gone</tItLe>", true, "Gone"},
      {"<BODY><H1>Down</H1></BODY>", true, "  Down  "},
      {"<title>no end", true, " no end"},
      {"<b>bold</b> words", false, " bold  words"},
      {"<TITL", false, " "},
      {std::string("<ti\0tle>x", 9), false, std::string(" x")},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LooksLikeHtml(row.reply), row.is_page) << row.reply;
    EXPECT_EQ(TextOfHtmlPage(row.reply), row.text) << row.reply;
  }
}

TEST(InterpretResponseTest, KeyIsMaskedWhereverTheServiceEchoesIt) {
  const std::string said = "Incorrect API key provided: " + std::string(kKey) + ".";
  // The echoed key travels by a different route in each body: error object, data line,
  // code-and-message object, plain text and page title.
  for (const std::string& body :
       {ErrorObjectBody(said), ErrorMidStreamBody(said), CodeErrorBody(said), said,
        "<html><title>" + said + "</title></html>"}) {
    const ChatResponse response = InterpretResponse(body, kKey);
    EXPECT_EQ(response.kind, Kind::kServiceError);
    EXPECT_EQ(response.error_message.find(kKey), std::string::npos) << response.error_message;
    // Without this check a message that dropped the service's words altogether would pass. The
    // full stop shows that the mask ends exactly where the key did.
    EXPECT_NE(response.error_message.find("provided: ****."), std::string::npos)
        << response.error_message;
  }
}

std::string RandomAnswer(std::mt19937& random) {
  // Many pieces look like fences, string ends, JSON syntax or the stream's end mark. Inside an
  // answer they are plain text and must come through escaping and parsing unchanged.
  static const std::vector<std::string> pieces = {"```python\n",
                                                  "```\n",
                                                  "  ```\n",
                                                  "'''",
                                                  "\\",
                                                  "\\N",
                                                  "\"",
                                                  "\n",
                                                  "\r\n",
                                                  "\r",
                                                  "中文",
                                                  "猜数字",
                                                  " ",
                                                  "\t",
                                                  "a < b",
                                                  "x > 1",
                                                  "data: [DONE]",
                                                  "content\":\"",
                                                  "\"},\"index\":0}]}",
                                                  "print(1)",
                                                  "\\u003c",
                                                  "\x01",
                                                  "}",
                                                  "{",
                                                  ":",
                                                  "/",
                                                  "😀"};
  return JoinRandomPieces(random, pieces, 1, 40);
}

// However a service cuts the answer and lays out its stream, the program is
// the one the whole answer gives.
TEST(InterpretResponseTest, AnyAnswerCutIntoAnyPiecesComesBackWhole) {
  std::mt19937 random(2024);
  for (int i = 0; i < 500; ++i) {
    std::string answer = RandomAnswer(random);
    // A blank answer would be reported as a service error, as the blank content row shows, so it
    // gets one visible character.
    if (IsBlankLine(answer)) answer += "x";
    const int longest = std::uniform_int_distribution<int>(1, 8)(random);
    const std::vector<std::string> pieces = CutIntoPieces(answer, random, 1, longest);
    // The values fill the fields in the order StreamStyle declares them. Braced initializers are
    // evaluated from left to right, so the draws, and with them all later cases, stay the same for
    // the seed.
    const StreamStyle style{random() % 2 == 0, random() % 2 == 0, random() % 2 == 0,
                            random() % 2 == 0, random() % 2 == 0};
    const ChatResponse response = InterpretResponse(OpenAiStreamBody(pieces, style), kKey);
    ASSERT_EQ(response.kind, Kind::kProgram) << ::testing::PrintToString(answer);
    // Stops at the first mismatch and prints the answer with its control characters escaped, so
    // that it can be copied into a case of its own.
    ASSERT_EQ(response.program_lines, ProgramFromAnswer(answer))
        << ::testing::PrintToString(answer);
  }
}

}  // namespace
}  // namespace tavuno
