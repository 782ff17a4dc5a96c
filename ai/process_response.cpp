/*
 * Runs the collected fragments through the cleaning step and cuts the cleaned text into program
 * lines.
 */
#include "ai/process_response.h"

#include "ai/answer_cleanup.h"
#include "ai/fragments.h"

namespace tavuno {

AnswerBuffers ProcessResponse(std::vector<std::string> response_lines) {
  CollectedFragments collected = CollectFragments(std::move(response_lines));
  AnswerBuffers buffers;
  buffers.answer_text = CleanAnswer(collected.fragment_lines);
  buffers.program_lines = ProgramLinesFromAnswer(buffers.answer_text);
  // Moved only now, since the cleaning above still reads collected.fragment_lines.
  buffers.response_lines = std::move(collected.response_lines);
  buffers.fragment_lines = std::move(collected.fragment_lines);
  return buffers;
}

}  // namespace tavuno
