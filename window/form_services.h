#pragma once

#include <memory>
#include <string>

#include "ai/fetch_response.h"
#include "blanks/random_source.h"

namespace tavuno {

// What the window takes from the world outside its controls. The program
// uses the defaults; tests put a folder, fixed draws or short pauses in.
struct FormServices {
  // The folder of the running program (ends in "/", or is empty).
  std::string program_folder;
  std::unique_ptr<RandomSource> random;
  FetchOptions fetch;

  static FormServices Defaults();
};

}  // namespace tavuno
