/*
 * Builds the message-box text for a service that gave no program, and reduces HTML pages to words.
 * A reply first has the key masked, then is validated, squeezed and cut, and is quoted after a
 * fixed sentence. The page functions stand apart: one tests for HTML, the other picks the title or
 * the tagless text.
 */
#include "ai/service_error_message.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace tavuno {
namespace {

constexpr std::string_view kRefused = "AI 云代码服务拒绝了请求或者出了错，没有给出程序。";
constexpr std::string_view kMaskedKey = "****";

std::string MaskKey(std::string_view text, std::string_view key) {
  std::string masked;
  masked.reserve(text.size());
  std::size_t from = 0;
  // An empty key matches at every position and would leave `from` where it is, so the loop would
  // not end.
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

// Valid UTF-8 with white space and control runs as single spaces, trimmed,
// at most `limit` characters and "……" when cut.
std::string Readable(std::string text, std::size_t limit) {
  // GLib takes a NUL for a broken character; here it is a control byte like
  // the others and so a space.
  std::replace(text.begin(), text.end(), '\0', ' ');
  const std::unique_ptr<gchar, decltype(&g_free)> valid(
      g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), &g_free);
  std::string readable;
  std::size_t characters = 0;
  bool pending_space = false;
  for (const char* at = valid.get(); *at != '\0';) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte <= 0x20 || byte == 0x7F) {
      // Leading white space is dropped here, and trailing white space because a pending space is
      // written only with the character after it.
      pending_space = !readable.empty();
      ++at;
      continue;
    }
    // A pending space needs room together with its character: at limit 200 with 199 written, a
    // plain character still fits, but a space and a character do not.
    if (characters + (pending_space ? 1 : 0) >= limit) {
      readable += "……";
      break;
    }
    if (pending_space) {
      readable += ' ';
      ++characters;
      pending_space = false;
    }
    const char* const next = g_utf8_next_char(at);
    readable.append(at, next);
    at = next;
    ++characters;
  }
  return readable;
}

// Where `needle`, which holds no NUL, first stands in `text` from `from` on,
// ASCII letters in either case.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    if (g_ascii_strncasecmp(text.data() + at, needle.data(), needle.size()) == 0) return at;
  }
  return std::string_view::npos;
}

std::string WithoutTags(std::string_view html) {
  std::string text;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') {
      in_tag = true;
      // The space keeps words apart that only a tag separated: "a<br>b" gives "a b".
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
  // A leading '<' is required, so JSON or plain words that merely quote some HTML do not count as
  // a page.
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
  // Masking comes before the cut: a key cut short at the limit would no longer match, and its
  // beginning would be shown.
  const std::string quote = Readable(MaskKey(reply, api_key), kQuotedReplyCharacters);
  if (quote.empty()) return std::string(kRefused) + "它的回答里没有任何内容。";
  return std::string(kRefused) + "服务的回答是：“" + quote + "”";
}

}  // namespace tavuno
