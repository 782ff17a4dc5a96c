/*
 * Turns a class's progress folder into an HTML page and a CSV that show the same numbers.
 * WriteClassReport lets ReadClassProgress fill a ClassTally, takes the totals from it with Finish,
 * and renders both files from that one result. Both writers go through WriteWhole, which turns a
 * GLib failure into an AppError.
 */
#include "report/class_report.h"

#include <glib.h>

#include <ctime>

#include "base/errors.h"
#include "report/class_tally.h"
#include "report/progress_reader.h"
#include "report/report_page.h"

namespace tavuno {
namespace {

// Written beside its place and renamed, so a page open in the browser is
// never seen half-written.
void WriteWhole(const std::string& path, const std::string& bytes) {
  GError* error = nullptr;
  if (g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                               G_FILE_SET_CONTENTS_CONSISTENT, 0644, &error)) {
    return;
  }
  // Copied first, because the text belongs to the GError freed next.
  const std::string reason = error->message;
  g_error_free(error);
  throw AppError("无法写入 " + path + "：" + reason);
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

std::string CsvPathBeside(const std::string& html_path) {
  constexpr std::string_view kHtml = ".html";
  // "a.html" gives "a.csv"; the match is case-sensitive, so "a.HTML" gives "a.HTML.csv".
  if (html_path.ends_with(kHtml))
    return html_path.substr(0, html_path.size() - kHtml.size()) + ".csv";
  return html_path + ".csv";
}

ClassStatistics WriteClassReport(const std::string& class_folder, const std::string& html_path) {
  ClassTally tally;
  ReadClassProgress(class_folder, tally);
  ClassStatistics statistics = tally.Finish();
  WriteWhole(html_path, ClassReportHtml(statistics, class_folder, Now()));
  WriteWhole(CsvPathBeside(html_path), ClassReportCsv(statistics));
  return statistics;
}

void WriteClassReportError(const std::string& html_path, const std::string& message) {
  WriteWhole(html_path, ClassReportErrorHtml(message));
}

}  // namespace tavuno
