#pragma once

#include <string>
#include <string_view>

namespace tavuno {

// Replaces every occurrence of `pattern` in `text`, leftmost first and never
// overlapping, and never looks into an inserted replacement again. ASCII
// letters match in either case; every other byte (digits, punctuation, line
// breaks, the bytes of "□" or of Chinese text) matches only itself, so
// multi-byte characters come through untouched. An empty pattern matches
// nothing. Runs in time linear in the length of `text` for any pattern.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement);

// Replaces every byte of `text` that equals one of `bytes`, ASCII letters in
// either case, by `replacement`. When `replacement` holds none of `bytes`
// (such as the blank mark, which holds no ASCII), this is what replacing each
// of `bytes` in turn with ReplaceAllIgnoreCase gives, in one pass.
std::string ReplaceEachByteIgnoreCase(std::string_view text, std::string_view bytes,
                                      std::string_view replacement);

}  // namespace tavuno
