#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ai/fetch_response.h"
#include "blanks/random_source.h"
#include "classroom/class_config.h"

namespace tavuno {

// What the window takes from the world outside its controls. The program
// uses the defaults; tests put a folder, fixed draws or short pauses in.
struct FormServices {
  // The folder of the running program (ends in "/", or is empty).
  std::string program_folder;
  std::unique_ptr<RandomSource> random;
  FetchOptions fetch;
  // The pupil's record: the folder it is kept in, the account it belongs
  // to, and the class it is handed in to (none: kept here only).
  std::string record_folder;
  std::string account;
  std::optional<ClassConfig> class_config;
  // The program that hands the record in and reads it back
  // (RunHandInCommand, RunReadBackCommand): the running program itself.
  std::string hand_in_program;

  static FormServices Defaults();
};

}  // namespace tavuno
