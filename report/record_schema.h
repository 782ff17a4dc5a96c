#pragma once

#include <optional>
#include <string>

#include "base/sqlite_database.h"

namespace tavuno {

// Why `database` is not a record as Tavuno writes it, naming what does not
// belong (a view, a trigger, another table or index, a table of another
// shape, a later version); nullopt when its schema is exactly ours. Only
// then may the report query it: a view or trigger could run without end.
std::optional<std::string> ForeignSchema(const SqliteDatabase& database);

}  // namespace tavuno
