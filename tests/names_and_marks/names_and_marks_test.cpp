// Every program on a copy of its example, with one thing that a user's own files bring: a
// byte-order mark at the start of an input, file names longer than their fields in nested
// folders, a folder where a file is expected. A mark and a long name must change nothing:
// the run is compared with the example's own run (status, console, messages, result files).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

const std::string mark = "\xEF\xBB\xBF";

struct Outcome {
  int status = -1;
  std::string out, err;
  std::map<std::string, std::string> files;  // result files by their path in the folder
};

// A text without its lines that start with `start`.
std::string without_lines(const std::string& text, const std::vector<std::string>& starts) {
  std::istringstream in(text);
  std::string kept, line;
  while (std::getline(in, line)) {
    bool drop = false;
    for (const std::string& start : starts) drop = drop || line.rfind(start, 0) == 0;
    if (!drop) kept += line + "\n";
  }
  return kept;
}

// Every file of `dir` and its subfolders by its path inside `dir`.
std::set<std::string> paths_in(const fs::path& dir) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) paths.insert(fs::relative(entry.path(), dir).string());
  }
  return paths;
}

// The example folder of a program, copied into `dir`.
void copy_example(const std::string& example, const fs::path& dir) {
  fs::copy(fs::path(GWS_EXAMPLES) / example, dir, fs::copy_options::recursive);
}

std::string answers_file(const std::string& program) { return program + ".answers"; }

// Runs `program` in `dir` on its answers file. The result files are the files that the run
// left beside the inputs, without paramfit's start time.
Outcome run_in(const std::string& program, const fs::path& dir) {
  const std::set<std::string> inputs = paths_in(dir);
  const test::RunResult run =
      test::run_program(program, dir, test::read_file(dir / answers_file(program)));
  Outcome outcome{run.status, run.out, run.err, {}};
  for (const std::string& path : paths_in(dir)) {
    if (path.front() == '.' || inputs.count(path) > 0) continue;
    outcome.files[path] = without_lines(test::read_file(dir / path), {" Starting time:"});
  }
  return outcome;
}

// The example's own run of `program`, once per program.
const Outcome& example_run(const std::string& program, const std::string& example) {
  static std::map<std::string, Outcome> runs;
  auto found = runs.find(program);
  if (found != runs.end()) return found->second;
  test::TempDir dir;
  copy_example(example, dir.path());
  Outcome outcome = run_in(program, dir.path());
  EXPECT_EQ(outcome.status, 0) << program << ": " << outcome.err;
  EXPECT_FALSE(outcome.files.empty()) << program;
  return runs[program] = outcome;
}

// ---------------------------------------------------------------------------------------
// A byte-order mark at the start of any input: the run of the example as it stands.

struct MarkCase {
  std::string program, example;
  std::string file;  // that starts with the mark; the answers when empty
};

TEST(ByteOrderMark, AtTheStartOfAnyInputChangesNothing) {
  // Inputs whose first line a result depends on: the models' first lines are titles that no
  // result holds, and flowrun's example writes no observation results.
  const MarkCase cases[] = {
      {"flowrun", "flowrun", ""},
      {"flowrun", "flowrun", "names.dat"},
      {"flowrun", "flowrun", "solver.dat"},
      {"paramfit", "paramfit", "NAMEFILE.DAT"},
      {"paramfit", "paramfit", "control.dat"},
      {"paramfit", "paramfit", "wells.obs"},
      {"paramfit", "paramfit", "zones.dat"},
      {"transrun", "transrun", ""},
      {"transrun", "transrun", "names.txt"},
      {"fieldgen", "fieldgen", ""},
      {"idwgrid", "gridding", ""},
      {"idwgrid", "gridding", "wells.dat"},
      {"idwgrid", "gridding", "grid.def"},
      {"kriging", "gridding", ""},
      {"tringrid", "gridding", ""},
  };
  for (const MarkCase& c : cases) {
    const std::string file = c.file.empty() ? answers_file(c.program) : c.file;
    SCOPED_TRACE(c.program + " with a mark at the start of " + file);
    const Outcome& expected = example_run(c.program, c.example);
    test::TempDir dir;
    copy_example(c.example, dir.path());
    test::write_file(dir / file, mark + test::read_file(dir / file));
    const Outcome marked = run_in(c.program, dir.path());
    EXPECT_EQ(marked.status, expected.status);
    EXPECT_EQ(marked.out, expected.out);
    EXPECT_EQ(marked.err, expected.err);
    EXPECT_EQ(marked.files, expected.files);
  }
}

}  // namespace
