// Fetches an answer from the service at argv[1] in the current directory,
// as the window does, and interprets it. Prints "too-long", "failed",
// "cancelled" or the kind of response and the number of program lines, and
// then "peak" and the most memory the process held, in KiB. The kernel
// keeps that figure per address space (VmHWM), so the test process that
// started the probe does not count in it.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/chat_response.h"
#include "ai/fetch_response.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  constexpr char kKey[] = "abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST";
  const tavuno::FetchOutcome outcome = tavuno::FetchResponse("t", {argv[1], kKey});
  if (outcome.too_long) {
    std::printf("too-long\n");
  } else if (outcome.cancelled) {
    std::printf("cancelled\n");
  } else if (!outcome.succeeded) {
    std::printf("failed\n");
  } else {
    const tavuno::ChatResponse response = tavuno::InterpretResponse(outcome.body, kKey);
    const bool program = response.kind == tavuno::ChatResponse::Kind::kProgram;
    std::printf("%s %zu\n", program ? "program" : "other",
                program ? response.program_lines.size() : response.design.program_lines.size());
  }
  long peak_kib = -1;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      if (std::strncmp(line, "VmHWM:", 6) == 0) peak_kib = std::atol(line + 6);
    }
    std::fclose(status);
  }
  std::printf("peak %ld\n", peak_kib);
  return 0;
}
