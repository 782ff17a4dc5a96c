#pragma once

#include <string>

#include "report/class_statistics.h"

namespace tavuno {

// The CSV that goes beside `html_path`: its name with .csv for .html.
std::string CsvPathBeside(const std::string& html_path);

// Reads the class's progress files and writes the page to `html_path` and
// the CSV beside it, each whole or not at all. Returns the numbers written;
// throws AppError with a Chinese message when the progress folder cannot be
// read or a file cannot be written.
ClassStatistics WriteClassReport(const std::string& class_folder, const std::string& html_path);

// Puts a page saying `message` at `html_path` instead of the report; throws
// AppError when that cannot be written either.
void WriteClassReportError(const std::string& html_path, const std::string& message);

}  // namespace tavuno
