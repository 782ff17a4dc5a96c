/*
 * Turns a folder of progress files into two finished files, a page and a CSV. The reader feeds a
 * ClassTally, whose Finish gives the numbers that both files are made from, so the two agree. Each
 * file goes through WriteWhole, which throws on failure.
 */
#include "report/class_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/errors.h"
#include "base/text_lines.h"
#include "report/class_tally.h"
#include "report/progress_reader.h"
#include "report/report_page.h"

namespace tavuno {
namespace {

// Written beside its place and renamed, so a page open in the browser is
// never seen half-written.
void WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = fd >= 0 && WriteAll(fd, bytes);
  // Kept now because close may change errno.
  const int error = errno;
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return;
  const std::string reason = std::strerror(written ? errno : error);
  ::unlink(temporary.c_str());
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
  // "class.html" gives "class.csv"; a name with another ending keeps it, as "class.htm.csv".
  if (html_path.ends_with(kHtml))
    return html_path.substr(0, html_path.size() - kHtml.size()) + ".csv";
  return html_path + ".csv";
}

// The folder is read before either file is touched, so a failed read leaves an earlier report as
// it was. The page goes first: if the CSV then fails, the new page is already in place.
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
