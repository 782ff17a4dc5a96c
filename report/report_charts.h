#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report/class_statistics.h"

namespace tavuno {

// The report's two charts as SVG documents, drawn with Cairo and labelled
// in Chinese through Pango; the text is drawn as outlines, so the page
// shows it without the fonts.
//
// One bar per exercise: the share of the pupils who tried it that passed.
std::string PassShareChart(const std::vector<ExerciseSummary>& exercises);
// The class's checks on each day, as a line.
std::string ChecksPerDayChart(const std::vector<std::pair<std::string, long>>& checks_per_day);

}  // namespace tavuno
