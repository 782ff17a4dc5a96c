#include "report/record_schema.h"

#include <algorithm>
#include <set>
#include <vector>

#include "classroom/progress_schema.h"

namespace tavuno {
namespace {

struct SchemaEntry {
  std::string type;
  std::string name;
  std::string table;
  std::string sql;
  auto operator<=>(const SchemaEntry&) const = default;
};

// Nullopt when the schema cannot be read whole (damaged, or the time for
// the file is up); the query that follows names the reason.
std::optional<std::set<SchemaEntry>> Entries(sqlite3* database) {
  std::set<SchemaEntry> entries;
  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(database, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1,
                         &query, nullptr) != SQLITE_OK) {
    return std::nullopt;
  }
  const auto text = [query](int column) {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(query, column));
    return value ? std::string(value) : std::string();
  };
  int result;
  while ((result = sqlite3_step(query)) == SQLITE_ROW) {
    entries.insert({text(0), text(1), text(2), text(3)});
  }
  sqlite3_finalize(query);
  if (result != SQLITE_DONE) return std::nullopt;
  return entries;
}

// What our own schema leaves in sqlite_schema, made once: it follows every
// change to the schema the recorder writes.
const std::set<SchemaEntry>& OurEntries() {
  static const std::set<SchemaEntry> entries = [] {
    sqlite3* database = nullptr;
    sqlite3_open(":memory:", &database);
    sqlite3_exec(database, kProgressSchema, nullptr, nullptr, nullptr);
    std::set<SchemaEntry> ours = Entries(database).value_or(std::set<SchemaEntry>{});
    sqlite3_close(database);
    return ours;
  }();
  return entries;
}

std::string Kind(const std::string& type) {
  if (type == "table") return "表";
  if (type == "view") return "视图";
  if (type == "trigger") return "触发器";
  if (type == "index") return "索引";
  return type;
}

int UserVersion(sqlite3* database) {
  sqlite3_stmt* query = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(database, "PRAGMA user_version", -1, &query, nullptr) == SQLITE_OK &&
      sqlite3_step(query) == SQLITE_ROW) {
    version = sqlite3_column_int(query, 0);
  }
  sqlite3_finalize(query);
  return version;
}

}  // namespace

std::optional<std::string> ForeignSchema(sqlite3* database) {
  if (UserVersion(database) > kProgressSchemaVersion) {
    return "由更新版本的 Tavuno 写成，请先更新这台电脑上的 Tavuno";
  }
  const std::set<SchemaEntry>& ours = OurEntries();
  const std::optional<std::set<SchemaEntry>> read = Entries(database);
  if (!read) return std::nullopt;
  const std::set<SchemaEntry>& found = *read;
  std::vector<std::string> wrong;
  for (const SchemaEntry& entry : found) {
    if (ours.contains(entry)) continue;
    const bool ours_by_name = std::any_of(ours.begin(), ours.end(), [&](const SchemaEntry& own) {
      return own.type == entry.type && own.name == entry.name;
    });
    wrong.push_back(Kind(entry.type) + " " + entry.name + (ours_by_name ? " 的结构不对" : ""));
  }
  for (const SchemaEntry& entry : ours) {
    const bool present = std::any_of(found.begin(), found.end(), [&](const SchemaEntry& own) {
      return own.type == entry.type && own.name == entry.name;
    });
    if (!present && entry.type == "table") wrong.push_back("缺少表 " + entry.name);
  }
  if (wrong.empty()) return std::nullopt;
  std::string reason = "不是 Tavuno 写的学习记录（";
  for (std::size_t i = 0; i < wrong.size(); ++i) reason += (i ? "、" : "") + wrong[i];
  return reason + "）";
}

}  // namespace tavuno
