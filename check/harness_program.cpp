/*
 * Lists the harness's embedded Python sources under their file names and writes them out together
 * into one new folder.
 */
#include "check/harness_program.h"

#include <array>

#include "check/run_folder.h"

namespace tavuno {

// Embedded at build time from check/harness/.
std::string_view HarnessServerSource();
std::string_view HarnessIsolationSource();
std::string_view HarnessRunSource();
std::string_view HarnessDrawingSource();
std::string_view HarnessJsonSource();

std::span<const HarnessFile> HarnessFiles() {
  // Static because the returned span points into this array, which must outlive the call.
  static const std::array<HarnessFile, 5> files = {{
      {"harness_server.py", HarnessServerSource()},
      {"harness_isolation.py", HarnessIsolationSource()},
      {"harness_run.py", HarnessRunSource()},
      {"harness_drawing.py", HarnessDrawingSource()},
      {"harness_json.py", HarnessJsonSource()},
  }};
  return files;
}

std::string WriteHarness(RunFolder& folder, std::string_view name) {
  // The folder is made before the loop, whose names, such as "harness-source/harness_run.py", lead
  // into it.
  const std::string made = folder.MakeFolderBeside(name);
  for (const HarnessFile& file : HarnessFiles())
    folder.WriteBeside(std::string(name) + "/" + std::string(file.name), file.source);
  return made;
}

}  // namespace tavuno
