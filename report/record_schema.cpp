/*
 * Compares a record's sqlite_schema rows with those of an in-memory database built from
 * kProgressSchema. ForeignSchema looks at the version first, then gathers every entry that differs
 * and every missing table into one reason, so the teacher sees them together. A schema that cannot
 * be read raises no objection here.
 */
#include "report/record_schema.h"

#include <algorithm>
#include <set>
#include <vector>

#include "classroom/progress_schema.h"

namespace tavuno {
namespace {

// The defaulted comparison orders the set and decides equality over all four fields. The sql text
// counts letter by letter, so even different spacing makes a table another shape.
struct SchemaEntry {
  std::string type;
  std::string name;
  std::string table;
  std::string sql;
  auto operator<=>(const SchemaEntry&) const = default;
};

// Nullopt when the schema cannot be read whole (damaged, or the time for
// the file is up); the query that follows names the reason.
std::optional<std::set<SchemaEntry>> Entries(const SqliteDatabase& database) {
  std::set<SchemaEntry> entries;
  try {
    // rootpage is left out: it depends on how a file grew, and two equal schemas may differ in it.
    SqliteStatement query = database.Prepare("SELECT type, name, tbl_name, sql FROM sqlite_schema");
    while (query.Step()) {
      entries.insert({std::string(query.Text(0)), std::string(query.Text(1)),
                      std::string(query.Text(2)), std::string(query.Text(3))});
    }
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
  return entries;
}

// What our own schema leaves in sqlite_schema, made once: it follows every
// change to the schema the recorder writes.
const std::set<SchemaEntry>& OurEntries() {
  static const std::set<SchemaEntry> entries = [] {
    SqliteDatabase database(":memory:", SQLITE_OPEN_READWRITE);
    database.Execute(kProgressSchema);
    return Entries(database).value_or(std::set<SchemaEntry>{});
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

// Zero is also what SQLite gives for a version never set, so a failed read is not mistaken for a
// later version; reading the entries comes next and meets the same trouble.
int UserVersion(const SqliteDatabase& database) {
  try {
    SqliteStatement query = database.Prepare("PRAGMA user_version");
    return query.Step() ? static_cast<int>(query.Integer(0)) : 0;
  } catch (const DatabaseError&) {
    return 0;
  }
}

}  // namespace

std::optional<std::string> ForeignSchema(const SqliteDatabase& database) {
  // Tested first, or a record from a later version would be described as a list of wrong tables
  // instead of a reason to update.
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
    // Matched by type and name only, so a table of another shape, already listed above, is not
    // called missing too. Missing indexes are passed over: queries run without them.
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
