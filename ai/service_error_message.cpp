#include "ai/service_error_message.h"

#include <algorithm>
#include <cctype>

namespace tavuno {
namespace {

constexpr std::string_view kRefused = "AI 云代码服务拒绝了请求或者出了错，没有给出程序。";
constexpr std::string_view kMaskedKey = "****";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::string MaskKey(std::string_view text, std::string_view key) {
  std::string masked;
  masked.reserve(text.size());
  std::size_t from = 0;
  if (!key.empty()) {
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, from)) {
      masked.append(text.substr(from, at - from));
      masked.append(kMaskedKey);
      from = at + key.size();
    }
  }
  masked.append(text.substr(from));
  return masked;
}

// The length of the valid UTF-8 sequence at the start of `text`, 0 when the
// first byte starts none.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (i == 1 ? (byte < low || byte > high) : (byte < 0x80 || byte > 0xBF)) return 0;
  }
  return length;
}

// Valid UTF-8 with white space and control runs as single spaces, trimmed,
// at most `limit` characters and "……" when cut.
std::string Readable(std::string_view text, std::size_t limit) {
  std::string readable;
  std::size_t characters = 0;
  bool pending_space = false;
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte <= 0x20 || byte == 0x7F) {
      pending_space = !readable.empty();
      text.remove_prefix(1);
      continue;
    }
    if (characters + (pending_space ? 1 : 0) >= limit) {
      readable += "……";
      break;
    }
    if (pending_space) {
      readable += ' ';
      ++characters;
      pending_space = false;
    }
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      readable += kReplacementCharacter;
      text.remove_prefix(1);
    } else {
      readable += text.substr(0, length);
      text.remove_prefix(length);
    }
    ++characters;
  }
  return readable;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::size_t FindIgnoreCase(std::string_view text, std::string_view lower_needle,
                           std::size_t from = 0) {
  for (std::size_t at = from; at + lower_needle.size() <= text.size(); ++at) {
    if (StartsWithIgnoreCase(text.substr(at), lower_needle)) return at;
  }
  return std::string_view::npos;
}

std::string WithoutTags(std::string_view html) {
  std::string text;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') {
      in_tag = true;
      text += ' ';
    } else if (c == '>') {
      in_tag = false;
    } else if (!in_tag) {
      text += c;
    }
  }
  return text;
}

}  // namespace

bool LooksLikeHtml(std::string_view reply) {
  const std::size_t first = reply.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || reply[first] != '<') return false;
  return FindIgnoreCase(reply, "<html") != std::string_view::npos ||
         FindIgnoreCase(reply, "<!doctype") != std::string_view::npos ||
         FindIgnoreCase(reply, "<body") != std::string_view::npos ||
         FindIgnoreCase(reply, "<title") != std::string_view::npos;
}

std::string TextOfHtmlPage(std::string_view page) {
  const std::size_t title = FindIgnoreCase(page, "<title");
  if (title != std::string_view::npos) {
    const std::size_t begin = page.find('>', title);
    const std::size_t end = FindIgnoreCase(page, "</title", title);
    if (begin != std::string_view::npos && end != std::string_view::npos && begin < end) {
      std::string text = WithoutTags(page.substr(begin + 1, end - begin - 1));
      if (text.find_first_not_of(" \t\r\n") != std::string::npos) return text;
    }
  }
  return WithoutTags(page);
}

std::string ServiceErrorMessage(std::string_view reply, std::string_view api_key) {
  const std::string quote = Readable(MaskKey(reply, api_key), kQuotedReplyCharacters);
  if (quote.empty()) return std::string(kRefused) + "它的回答里没有任何内容。";
  return std::string(kRefused) + "服务的回答是：“" + quote + "”";
}

}  // namespace tavuno
