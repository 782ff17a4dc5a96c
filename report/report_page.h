#pragma once

#include <string>
#include <string_view>

#include "report/class_statistics.h"

namespace tavuno {

// Text from a pupil's file made safe inside HTML: valid UTF-8, and the
// characters that could start markup written as references.
std::string HtmlEscape(std::string_view text);

// The teacher's page: one self-contained UTF-8 HTML document with its styles
// and both charts inside, that prints on A4. `class_folder` and `created`
// (the local time the report was made) head the page.
std::string ClassReportHtml(const ClassStatistics& statistics, const std::string& class_folder,
                            const std::string& created);

// A page that says why no report could be made, for a teacher who started
// it from the menu and sees no terminal.
std::string ClassReportErrorHtml(const std::string& message);

// The same tables for a spreadsheet: UTF-8 with a byte-order mark, so that
// WPS and Excel read the Chinese correctly; the pupils first, then, after an
// empty line, the exercises.
std::string ClassReportCsv(const ClassStatistics& statistics);

}  // namespace tavuno
