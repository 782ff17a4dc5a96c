#pragma once

#include <rapidjson/document.h>

#include "check/harness_report.h"

namespace tavuno {

// Reads the harness's report from a JSON value already parsed, as the
// server's record of a run holds it; as ParseHarnessReport otherwise.
HarnessReport ReadHarnessReport(const rapidjson::Value& value);

}  // namespace tavuno
