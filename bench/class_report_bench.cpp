// The class report for 60 pupils with 20,000 events each against the
// sqlite3 command-line tool reading every row of the same files. The two run
// alternately in one program, so that their ratio, not their times, is the
// figure; the report is to take at most three times as long.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "classroom/progress_schema.h"
#include "report/class_report.h"
#include "tests/support/temp_dir.h"

namespace {

// Together 60 times 20,000, or 1.2 million events, for both sides to read.
constexpr int kPupils = 60;
constexpr int kEventsPerPupil = 20'000;
constexpr int kExercises = 20;

// One pupil's file: a term of work on 20 exercises, about a third of the
// events checks, the rest loads, blanks, fill-in counts and AI answers.
void WritePupil(const std::string& path, int pupil) {
  sqlite3* database = nullptr;
  sqlite3_open(path.c_str(), &database);
  sqlite3_exec(database, tavuno::kProgressSchema, nullptr, nullptr, nullptr);
  sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
  // All files have one owner here, as on a shared PC: the 学号 keeps the
  // pupils apart.
  const std::string id = std::to_string(pupil);
  sqlite3_exec(
      database,
      ("INSERT INTO pupil VALUES ('student_id', '" + id + "'), ('name', '学生" + id + "')").c_str(),
      nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(database,
                     "INSERT INTO events (time_utc, exercise, kind, detail, count, total, "
                     "error_type, error_line) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     -1, &insert, nullptr);
  std::mt19937 random(pupil);
  static const char* kKinds[] = {"loaded", "blanks", "filled", "check", "check", "ai_answer"};
  static const char* kVerdicts[] = {"same", "different", "error", "error", "time_limit"};
  static const char* kErrors[] = {"NameError", "SyntaxError", "TypeError", "IndentationError"};
  std::time_t time = 1'788'000'000;
  for (int i = 0; i < kEventsPerPupil; ++i) {
    time += random() % 600;
    char stamp[32];
    struct tm utc {};
    ::gmtime_r(&time, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const std::string exercise = "第" + std::to_string(random() % kExercises + 1) + "题 画图";
    const char* kind = kKinds[random() % 6];
    const bool check = std::string(kind) == "check";
    const char* detail = check ? kVerdicts[random() % 5] : "";
    const bool error = check && std::string(detail) == "error";
    sqlite3_bind_text(insert, 1, stamp, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, exercise.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, kind, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, detail, -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 5, static_cast<int>(random() % 10));
    sqlite3_bind_int(insert, 6, 10);
    if (error) {
      sqlite3_bind_text(insert, 7, kErrors[random() % 4], -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 8, static_cast<int>(random() % 30 + 1));
    } else {
      sqlite3_bind_null(insert, 7);
      sqlite3_bind_null(insert, 8);
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(database);
}

// The class folder, made once for the whole run.
struct BenchClass {
  BenchClass() {
    std::filesystem::create_directories(dir / "class/progress");
    // Collects one open and one select per pupil, so that a single sqlite3 process reads all 60
    // files. The stream closes at the end of the constructor, which writes out the script before
    // the command needs it.
    std::ofstream script(dir / "read-all.sql");
    for (int pupil = 0; pupil < kPupils; ++pupil) {
      const std::string path = dir / ("class/progress/" + std::to_string(pupil) + ".sqlite3");
      WritePupil(path, pupil);
      script << ".open --readonly '" << path << "'\nSELECT * FROM events;\n";
    }
  }
  tavuno::testing::TempDir dir;
};

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ClassReportAgainstSqlite3(benchmark::State& state) {
  // Static and ahead of the loop, so the files are written once and their making is not timed.
  static BenchClass bench_class;
  const std::string page = bench_class.dir / "report.html";
  // The rows are still read and formatted, but the output is thrown away. The measured time
  // includes starting the shell and the tool.
  const std::string sqlite3_command =
      "sqlite3 -batch < '" + (bench_class.dir / "read-all.sql") + "' > /dev/null";
  double report_seconds = 0;
  double sqlite3_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const tavuno::ClassStatistics statistics =
        tavuno::WriteClassReport(bench_class.dir / "class", page);
    report_seconds += Seconds(start);
    // Checked after the clock is read, so it counts for neither side; a report that skipped pupils
    // would look too fast.
    if (statistics.pupils.size() != kPupils) state.SkipWithError("pupils missing in the report");

    start = std::chrono::steady_clock::now();
    if (std::system(sqlite3_command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    sqlite3_seconds += Seconds(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["report_ms"] = report_seconds / iterations * 1e3;
  state.counters["sqlite3_ms"] = sqlite3_seconds / iterations * 1e3;
  // Both totals cover the same iterations, so they divide directly: 6 seconds against 3 gives 2.
  state.counters["report_to_sqlite3"] = report_seconds / sqlite3_seconds;
}

}  // namespace

// The time the library prints covers report and tool together; the counters tell them apart.
BENCHMARK(BM_ClassReportAgainstSqlite3)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
