#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// The environment variable that may hold the AI key. No started program
// inherits it: the pupil's programs run under the editors and could print it.
inline constexpr std::string_view kApiKeyVariable = "TAVUNO_AI_API_KEY";

// The path that is started for `program`: a name with a "/" stands for
// itself; a bare name is sought only in the absolute folders of PATH, so a
// file of that name in the current folder is never started. Empty if none.
std::string FindProgram(const std::string& program);

// PATH with its empty, "." and relative entries left out; the usual system
// folders when PATH is not set. What every started program gets.
std::string CleanSearchPath();

// The environment every started program gets, as "NAME=value" entries: the
// caller's, less the AI key and the withheld variables, with PATH cleaned;
// then `extra` ("NAME=value"), each replacing an inherited variable of that
// name. An extra entry never brings the AI key back, and one without "=" is
// left out.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& withheld,
                                          const std::vector<std::string>& extra = {});

// Only the `extra` entries, by the same rules: for a program that must
// inherit nothing.
std::vector<std::string> ExtraEnvironmentOnly(const std::vector<std::string>& extra);

}  // namespace tavuno
