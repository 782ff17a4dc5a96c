#include "check/run_records.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace tavuno {
namespace {

using Value = rapidjson::Value;

// The members of a record, in the order the server writes them; only the
// last may be missing.
enum Member {
  kIndex,
  kEnd,
  kCode,
  kTimedOut,
  kOutput,
  kOutputCut,
  kErrorOutput,
  kReportCut,
  kReport,
  kMemberCount
};
constexpr std::array<std::string_view, kMemberCount> kMemberNames = {
    "index",      "end",          "code",       "timed_out", "output",
    "output_cut", "error_output", "report_cut", "report"};

std::string_view TextOf(const Value& value) { return {value.GetString(), value.GetStringLength()}; }

// The run's index and its record, from one line; none when the line is
// not a record the server writes.
std::optional<std::pair<std::size_t, RunRecord>> ReadRecord(std::string_view line,
                                                            std::size_t runs) {
  rapidjson::Document document;
  document.Parse(line.data(), line.size());
  if (document.HasParseError() || !document.IsObject()) return std::nullopt;
  std::array<const Value*, kMemberCount> found{};
  for (const auto& member : document.GetObject()) {
    const auto named = std::find(kMemberNames.begin(), kMemberNames.end(), TextOf(member.name));
    if (named == kMemberNames.end()) return std::nullopt;
    const Value*& slot = found[static_cast<std::size_t>(named - kMemberNames.begin())];
    if (slot) return std::nullopt;
    slot = &member.value;
  }
  if (std::find(found.begin(), found.begin() + kReport, nullptr) != found.begin() + kReport)
    return std::nullopt;
  const Value* report = found[kReport];
  if (!found[kIndex]->IsUint64() || found[kIndex]->GetUint64() >= runs ||
      !found[kEnd]->IsString() || !found[kCode]->IsInt() || !found[kTimedOut]->IsBool() ||
      !found[kOutput]->IsString() || !found[kOutputCut]->IsBool() ||
      !found[kErrorOutput]->IsString() || !found[kReportCut]->IsBool() ||
      (report && !report->IsString()) || (report && found[kReportCut]->GetBool()))
    return std::nullopt;
  const std::string_view how = TextOf(*found[kEnd]);
  if (how != "exit" && how != "signal" && how != "unstarted") return std::nullopt;
  const int code = found[kCode]->GetInt();
  RunRecord record;
  record.end.started = how != "unstarted";
  record.end.exited = how != "signal";
  record.end.exit_status = record.end.exited ? code : -1;
  record.end.signal = record.end.exited ? 0 : code;
  record.end.timed_out = found[kTimedOut]->GetBool();
  record.end.output = BytesFromServerText(TextOf(*found[kOutput]));
  record.end.output_cut = found[kOutputCut]->GetBool();
  record.end.error_output = BytesFromServerText(TextOf(*found[kErrorOutput]));
  record.report.cut = found[kReportCut]->GetBool();
  record.report.sent = report || record.report.cut;
  // The program's own JSON, as it wrote it: read only here, as the
  // untrusted text it is.
  if (report) record.report.report = ParseHarnessReport(BytesFromServerText(TextOf(*report)));
  return std::pair(static_cast<std::size_t>(found[kIndex]->GetUint64()), std::move(record));
}

}  // namespace

std::string BytesFromServerText(std::string_view text) {
  // U+DC80 to U+DCFF in UTF-8: ED B2 80 to ED B2 BF stand for the bytes 80
  // to BF, ED B3 80 to ED B3 BF for C0 to FF. Valid UTF-8 has no
  // surrogates, so these stand for nothing else.
  if (text.find('\xED') == std::string_view::npos) return std::string(text);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead == 0xED && at + 2 < text.size()) {
      const auto middle = static_cast<unsigned char>(text[at + 1]);
      const auto last = static_cast<unsigned char>(text[at + 2]);
      if ((middle == 0xB2 || middle == 0xB3) && (last & 0xC0) == 0x80) {
        bytes.push_back(static_cast<char>(middle == 0xB2 ? last : last + 0x40));
        at += 2;
        continue;
      }
    }
    bytes.push_back(text[at]);
  }
  return bytes;
}

std::vector<RunRecord> SplitRuns(const ProgramEnd& server, std::size_t runs) {
  std::vector<std::optional<RunRecord>> told(runs);
  std::string_view rest = server.output;
  for (std::size_t line_end = rest.find('\n'); line_end != std::string_view::npos;
       line_end = rest.find('\n')) {
    std::optional<std::pair<std::size_t, RunRecord>> read =
        ReadRecord(rest.substr(0, line_end), runs);
    rest.remove_prefix(line_end + 1);
    if (!read || told[read->first]) break;
    told[read->first] = std::move(read->second);
  }
  std::vector<RunRecord> records;
  records.reserve(runs);
  for (std::optional<RunRecord>& record : told) {
    if (record) {
      records.push_back(std::move(*record));
      continue;
    }
    RunRecord untold;
    untold.end.started = server.started && server.timed_out;
    untold.end.timed_out = server.timed_out;
    // Why the sandbox itself failed, for whoever reads it.
    untold.end.error_output = server.error_output;
    records.push_back(std::move(untold));
  }
  return records;
}

}  // namespace tavuno
