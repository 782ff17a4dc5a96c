#pragma once

#include <string>

#include "check/harness_report.h"

namespace tavuno {

// One short sentence in Chinese that says what the common Python errors
// mean and where to look; empty for the others.
std::string ErrorSentence(const PythonError& error);

}  // namespace tavuno
