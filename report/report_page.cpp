/*
 * Turns finished class statistics into an HTML page or a CSV text, and an error message into a
 * page of its own, each built in memory and returned as a string. The builders pass raw texts on,
 * and escaping happens once, where a text enters the markup or the CSV row. Page and spreadsheet
 * take their percentages, medians and error texts from the same helpers, so their tables show the
 * same figures.
 */
#include "report/report_page.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "base/display_text.h"
#include "report/report_charts.h"

namespace tavuno {
namespace {

constexpr char kNone[] = "—";

// A dash stands for nothing to measure, which differs from 0%, and avoids dividing by zero. Halves
// round away from zero: 1 of 8 is 12.5 and shows as 13%, and 199 of 200 is 99.5 and shows as 100%,
// so 100% need not mean everyone.
std::string Percent(long part, long whole) {
  if (whole == 0) return kNone;
  return std::to_string(std::lround(100.0 * part / whole)) + "%";
}

// %g drops needless zeros: a median of 3 prints as 3, and one of 2.5 as 2.5.
std::string Median(const std::optional<double>& median) {
  if (!median) return kNone;
  char text[32];
  std::snprintf(text, sizeof text, "%g", *median);
  return text;
}

// The line number means something only beside an error, so without one the cell stays empty.
std::string ErrorAtLine(const ExerciseSummary& exercise) {
  if (exercise.commonest_error.empty()) return {};
  return exercise.commonest_error + "（第 " + std::to_string(exercise.commonest_error_line) +
         " 行）";
}

// Base64 keeps the quotes and angle brackets of the SVG from ending the attribute. `description`
// goes in unescaped, so pass only fixed text. The encoded string belongs to the caller of GLib and
// must be released with g_free.
std::string SvgImage(const std::string& svg, const char* description) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(svg.data()), svg.size());
  std::string image = "<img class=\"chart\" alt=\"" + std::string(description) +
                      "\" src=\"data:image/svg+xml;base64," + encoded + "\">";
  g_free(encoded);
  return image;
}

// A row of cells; `header` makes them <th>. The texts are escaped here.
std::string Row(std::initializer_list<std::string> cells, bool header = false) {
  std::string row = "<tr>";
  for (const std::string& cell : cells) {
    row += header ? "<th>" : "<td>";
    row += HtmlEscape(cell);
    row += header ? "</th>" : "</td>";
  }
  return row + "</tr>\n";
}

// The class names here are written out again in Cell, FileList, SvgImage and ClassReportHtml, so
// rename them together. Rows and charts avoid page breaks, so that none is split between two
// printed sheets where it can be helped.
constexpr char kStyle[] = R"css(
@page { size: A4; margin: 15mm; }
body { font-family: "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei", sans-serif;
       font-size: 10.5pt; color: #222; margin: 0 auto; max-width: 190mm; }
h1 { font-size: 17pt; margin: 0 0 2mm; }
h2 { font-size: 13pt; margin: 7mm 0 2mm; border-bottom: 1px solid #999; }
p.meta { color: #555; margin: 0 0 4mm; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #bbb; padding: 1mm 2mm; text-align: left; }
th { background: #eee; }
td.n { text-align: right; }
tr { page-break-inside: avoid; }
.summary td { font-size: 12pt; }
img.chart { max-width: 100%; page-break-inside: avoid; }
.skipped { color: #a00; }
.note { color: #555; }
)css";

// Makes one cell and leaves the row tags to the caller, which lets a row mix left-aligned texts
// with right-aligned numbers; Row cannot do that.
std::string Cell(const std::string& text, bool number = false) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + HtmlEscape(text) + "</td>";
}

// An empty list gives no heading either. The heading is inserted as it stands, while file names
// and reasons are escaped.
std::string FileList(const char* heading, const std::vector<SkippedFile>& files) {
  if (files.empty()) return {};
  std::string list =
      "<p class=\"skipped\">" + std::string(heading) + "</p>\n<ul class=\"skipped\">\n";
  for (const SkippedFile& file : files) {
    list += "<li>" + HtmlEscape(file.file) + "：" + HtmlEscape(file.reason) + "</li>\n";
  }
  return list + "</ul>\n";
}

}  // namespace

// Going byte by byte is enough, since these five ASCII characters never occur inside a longer
// UTF-8 sequence. A single pass also keeps the inserted ampersands from being escaped again: <
// becomes &lt; and not &amp;lt;. Quotes are covered so that the result also fits inside an
// attribute.
std::string HtmlEscape(std::string_view text) {
  std::string escaped;
  for (const char byte : DisplayText(text)) {
    switch (byte) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += byte;
    }
  }
  return escaped;
}

std::string ClassReportHtml(const ClassStatistics& statistics, const std::string& class_folder,
                            const std::string& created) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>班级报告</title>\n<style>" +
      std::string(kStyle) +
      "</style>\n</head>\n<body>\n<h1>班级报告</h1>\n<p class=\"meta\">班级文件夹 " +
      HtmlEscape(class_folder) + " · 生成于 " + HtmlEscape(created) + "</p>\n";

  page += "<h2>概况</h2>\n<table class=\"summary\">\n";
  page += Row({"学生", "习题", "检查次数", "通过比例"}, true);
  page += "<tr>" + Cell(std::to_string(statistics.pupils.size()), true) +
          Cell(std::to_string(statistics.exercises), true) +
          Cell(std::to_string(statistics.checks), true) +
          Cell(Percent(statistics.passed, statistics.tried), true) + "</tr>\n</table>\n";
  page += FileList("以下文件可疑，没有计入：", statistics.suspect);
  page += FileList("以下文件没有计入：", statistics.skipped);
  for (const std::string& owner : statistics.shared_accounts) {
    page += "<p class=\"note\">账户 " + HtmlEscape(owner) +
            " 由多名学生共用：这台电脑上的记录无法按账户分辨，学号和名字是学生自己填的。</p>\n";
  }

  page += "<h2>每个学生</h2>\n<table>\n";
  page += Row({"学生", "做过的习题", "检查通过", "第一次检查就通过的比例", "最常见的错误",
               "最后练习", "最后交作业"},
              true);
  // The first-check share is taken of the exercises tried, not of those passed: with 4 tried, 3
  // passed and 1 passed at once it is 25%. A pupil who tried none gets a dash.
  for (const PupilSummary& pupil : statistics.pupils) {
    page += "<tr>" + Cell(pupil.name) + Cell(std::to_string(pupil.exercises_tried), true) +
            Cell(std::to_string(pupil.exercises_passed), true) +
            Cell(Percent(pupil.passed_at_first_check, pupil.exercises_tried), true) +
            Cell(pupil.commonest_error) + Cell(pupil.last_day) + Cell(pupil.last_hand_in) +
            "</tr>\n";
  }
  page += "</table>\n";

  page += "<h2>每道习题</h2>\n<table>\n";
  page +=
      Row({"习题", "做过的学生", "通过的学生", "通过前检查次数（中位数）", "最常见的错误"}, true);
  for (const ExerciseSummary& exercise : statistics.exercise_rows) {
    page += "<tr>" + Cell(exercise.title) + Cell(std::to_string(exercise.pupils_tried), true) +
            Cell(std::to_string(exercise.pupils_passed), true) +
            Cell(Median(exercise.median_checks_to_pass), true) + Cell(ErrorAtLine(exercise)) +
            "</tr>\n";
  }
  page += "</table>\n";

  // Drawn from the same rows as the table above, so chart and table cannot disagree about which
  // exercises there are.
  page += "<h2>每道习题的通过比例</h2>\n" +
          SvgImage(PassShareChart(statistics.exercise_rows), "每道习题的通过比例") + "\n";
  page += "<h2>每天的检查次数</h2>\n" +
          SvgImage(ChecksPerDayChart(statistics.checks_per_day), "每天的检查次数") + "\n";
  return page + "</body>\n</html>\n";
}

// The message is escaped because it can carry a folder's name, as the error from ReadClassProgress
// does.
std::string ClassReportErrorHtml(const std::string& message) {
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>班级报告</title>\n<style>" +
         std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>班级报告没有写好</h1>\n<p>" +
         HtmlEscape(message) + "</p>\n</body>\n</html>\n";
}

namespace {

// Quoted where the field needs it; a text a spreadsheet would take for a
// formula (a pupil may name themselves "=HYPERLINK(...)") is kept as text.
std::string CsvField(std::string_view text) {
  // Cleaned first, so that the tests below see the text exactly as it will be written.
  std::string field = DisplayText(text);
  // The empty test guards front(). The dash for a missing value is a multi-byte character, not the
  // ASCII minus, so it gets no apostrophe.
  if (!field.empty() &&
      std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    field.insert(0, "'");
  }
  // Comes after the apostrophe, which therefore lands inside the quotes: =SUM(1,2) is written as
  // "'=SUM(1,2)". A quote within the text is doubled, so a"b becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char byte : field) {
    if (byte == '"') quoted += '"';
    quoted += byte;
  }
  return quoted + "\"";
}

std::string CsvRow(std::initializer_list<std::string> fields) {
  std::string row;
  for (const std::string& field : fields) {
    if (!row.empty()) row += ',';
    row += CsvField(field);
  }
  return row + "\r\n";
}

}  // namespace

std::string ClassReportCsv(const ClassStatistics& statistics) {
  std::string csv = "\xEF\xBB\xBF";
  csv += CsvRow({"学生", "做过的习题", "检查通过", "第一次检查就通过的比例", "最常见的错误",
                 "最后练习", "最后交作业"});
  // The values must keep the order of the heading row above; nothing else ties a number to its
  // column.
  for (const PupilSummary& pupil : statistics.pupils) {
    csv += CsvRow({pupil.name, std::to_string(pupil.exercises_tried),
                   std::to_string(pupil.exercises_passed),
                   Percent(pupil.passed_at_first_check, pupil.exercises_tried),
                   pupil.commonest_error, pupil.last_day, pupil.last_hand_in});
  }
  // Separates two tables of different width, seven columns for pupils and five for exercises.
  csv += "\r\n";
  csv += CsvRow({"习题", "做过的学生", "通过的学生", "通过前检查次数（中位数）", "最常见的错误"});
  for (const ExerciseSummary& exercise : statistics.exercise_rows) {
    csv += CsvRow({exercise.title, std::to_string(exercise.pupils_tried),
                   std::to_string(exercise.pupils_passed), Median(exercise.median_checks_to_pass),
                   ErrorAtLine(exercise)});
  }
  return csv;
}

}  // namespace tavuno
