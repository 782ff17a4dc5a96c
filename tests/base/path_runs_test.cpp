/*
 * Checks which stretches of a message are taken for file paths, by cutting them out and comparing
 * them as strings.
 */
#include "base/path_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace tavuno {
namespace {

// The paths of each text, as the text shows them.
std::vector<std::string> Paths(std::string_view text) {
  std::vector<std::string> paths;
  // A run is a pair of byte offsets, the end not included.
  for (const auto& [begin, end] : PathRuns(text))
    paths.emplace_back(text.substr(begin, end - begin));
  return paths;
}

TEST(PathRunsTest, FindsThePathsOfAMessage) {
  using Paths_ = std::vector<std::string>;
  // A slash inside a word or a URL starts no path. Chinese punctuation ends one, but Chinese
  // letters may belong to it.
  const std::vector<std::pair<std::string, Paths_>> rows = {
      {"设置文件 /tmp/a/ai.conf 可以被其他用户读取。请执行 chmod 600 /tmp/a/ai.conf 后再试。",
       {"/tmp/a/ai.conf", "/tmp/a/ai.conf"}},
      {"（然后执行 chmod 600 ~/.config/tavuno/ai.conf）。", {"~/.config/tavuno/ai.conf"}},
      {"/home/小明/.config/tavuno/ai.conf，", {"/home/小明/.config/tavuno/ai.conf"}},
      {"a/b and x/ y", {}},
      {"http://127.0.0.1/v1", {}},
      {"", {}},
      {"/", {"/"}},
  };
  for (const auto& [text, paths] : rows) EXPECT_EQ(Paths(text), paths) << text;
}

}  // namespace
}  // namespace tavuno
