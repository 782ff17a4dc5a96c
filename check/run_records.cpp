#include "check/run_records.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace tavuno {
namespace {

struct Header {
  std::size_t index = 0;
  std::string_view how;
  int code = 0;
  bool timed_out = false;
  bool output_cut = false;
  bool report_cut = false;
  std::size_t output_size = 0;
  std::size_t error_size = 0;
  std::size_t report_size = 0;
};

// The next space-separated word of `line`, taken off its front.
std::string_view NextWord(std::string_view& line) {
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view word = line.substr(0, end);
  line.remove_prefix(std::min(end + 1, line.size()));
  return word;
}

template <typename Number>
bool ReadNumber(std::string_view& line, Number& number) {
  const std::string_view word = NextWord(line);
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  return error == std::errc() && end == word.data() + word.size() && !word.empty();
}

bool ReadFlag(std::string_view& line, bool& flag) {
  int value = 0;
  if (!ReadNumber(line, value) || (value != 0 && value != 1)) return false;
  flag = value == 1;
  return true;
}

std::optional<Header> ReadHeader(std::string_view line) {
  Header header;
  if (!ReadNumber(line, header.index)) return std::nullopt;
  header.how = NextWord(line);
  if (header.how != "exit" && header.how != "signal" && header.how != "unstarted")
    return std::nullopt;
  if (!ReadNumber(line, header.code) || !ReadFlag(line, header.timed_out) ||
      !ReadFlag(line, header.output_cut) || !ReadFlag(line, header.report_cut) ||
      !ReadNumber(line, header.output_size) || !ReadNumber(line, header.error_size) ||
      !ReadNumber(line, header.report_size) || !line.empty())
    return std::nullopt;
  return header;
}

}  // namespace

std::vector<RunRecord> SplitRuns(const ProgramEnd& server, std::size_t runs) {
  std::vector<std::optional<RunRecord>> told(runs);
  std::string_view rest = server.output;
  while (!rest.empty()) {
    const std::size_t line_end = rest.find('\n');
    if (line_end == std::string_view::npos) break;
    const std::optional<Header> header = ReadHeader(rest.substr(0, line_end));
    rest.remove_prefix(line_end + 1);
    if (!header || header->index >= runs || told[header->index]) break;
    const std::size_t sizes[] = {header->output_size, header->error_size, header->report_size};
    std::string_view parts[3];
    bool whole = true;
    for (int part = 0; part < 3; ++part) {
      if (sizes[part] > rest.size()) {
        whole = false;
        break;
      }
      parts[part] = rest.substr(0, sizes[part]);
      rest.remove_prefix(sizes[part]);
    }
    if (!whole) break;
    RunRecord record;
    record.end.started = header->how != "unstarted";
    record.end.exited = header->how != "signal";
    record.end.exit_status = record.end.exited ? header->code : -1;
    record.end.signal = record.end.exited ? 0 : header->code;
    record.end.timed_out = header->timed_out;
    record.end.output = parts[0];
    record.end.output_cut = header->output_cut;
    record.end.error_output = parts[1];
    record.report = parts[2];
    record.report_cut = header->report_cut;
    told[header->index] = std::move(record);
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
