#pragma once

#include <string>
#include <vector>

namespace tavuno {

// Every text the answer passes through on its way to the editors.
struct AnswerBuffers {
  // The response lines as the fragment passes leave them (Memo5).
  std::vector<std::string> response_lines;
  // "'''" and the fragment of every step (Memo6).
  std::vector<std::string> fragment_lines;
  // The cleaned answer, every line followed by LF (Memo4).
  std::string answer_text;
  // The program for the working copy and the reference copy.
  std::vector<std::string> program_lines;
};

// The whole way from the lines of the response file to the program. Never
// fails: whatever the service sent ends up in the program in some form.
AnswerBuffers ProcessResponse(std::vector<std::string> response_lines);

}  // namespace tavuno
