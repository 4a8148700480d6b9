// Every program on a copy of its example, with one thing that a user's own files bring: a
// byte-order mark at the start of an input, file names longer than their fields in nested
// folders, a folder where a file is expected. A mark and a long name must change nothing:
// the run is compared with the example's own run (status, console, messages, result files).
#include <gtest/gtest.h>

#include <algorithm>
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

// The same result files, each shown by its name only when it differs.
void expect_same_files(const std::map<std::string, std::string>& files,
                       const std::map<std::string, std::string>& expected) {
  std::set<std::string> names, expected_names;
  for (const auto& [name, text] : files) names.insert(name);
  for (const auto& [name, text] : expected) expected_names.insert(name);
  EXPECT_EQ(names, expected_names);
  for (const auto& [name, text] : files) {
    const auto found = expected.find(name);
    if (found != expected.end()) {
      EXPECT_TRUE(text == found->second) << name << " differs";
    }
  }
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
    expect_same_files(marked.files, expected.files);
  }
}

// ---------------------------------------------------------------------------------------
// File names beyond their fields: the run of the example as it stands, its files found
// under the long names.

// A path of nested folders, `length` characters with its closing slash.
std::string nested_folder(std::size_t length) {
  const std::string folders =
      "projects/regional_groundwater_model/scenario_A_baseline_with_wells/"
      "calibration_run_2024/inputs_and_results_of_the_valley/";
  std::string path = folders.substr(0, length - 1);
  if (path.back() == '/') path.back() = '_';
  return path + "/";
}

struct LongNameCase {
  std::string program, example;
  // Files ("" for the answers) and their lines that hold a file name: each name gets the
  // nested folder in front, and an input of that name moves there.
  std::map<std::string, std::vector<int>> name_lines;
  std::size_t folder_length;
  bool same_console;  // flowrun and paramfit show the model file name as far as its blank
  bool quoted = false;  // a free-format text, which a slash would end unless quoted
};

// Every line of `text`, the numbered ones (from 1) with `prefix` in front of the name that
// starts them (up to the first blank), which is added to `names`.
std::string prefixed(const std::string& text, const std::vector<int>& lines,
                     const std::string& prefix, bool quoted, std::set<std::string>& names) {
  std::istringstream in(text);
  std::string out, line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (std::find(lines.begin(), lines.end(), number) != lines.end()) {
      const std::size_t end = std::min(line.find_first_of(" \r"), line.size());
      names.insert(line.substr(0, end));
      line = quoted ? "'" + prefix + line.substr(0, end) + "'" + line.substr(end) : prefix + line;
    }
    out += line + "\n";
  }
  return out;
}

// The example of the case in `dir`, with its names in the nested folder; returns the folder.
std::string use_long_names(const LongNameCase& c, const fs::path& dir) {
  const std::string folder = nested_folder(c.folder_length);
  copy_example(c.example, dir);
  fs::create_directories(dir / folder);
  std::set<std::string> names;
  for (const auto& [file, lines] : c.name_lines) {
    const fs::path path = dir / (file.empty() ? answers_file(c.program) : file);
    test::write_file(path, prefixed(test::read_file(path), lines, folder, c.quoted, names));
  }
  for (const std::string& name : names) {
    if (fs::exists(dir / name)) fs::rename(dir / name, dir / folder / name);
  }
  return folder;
}

TEST(LongFileNames, AreUsedWholeWithTheNamesDerivedFromThem) {
  const std::vector<int> first{1}, three{1, 2, 3}, five{1, 2, 3, 4, 5};
  const LongNameCase cases[] = {
      // An output name of 88 characters; a model path of 106 in nested folders.
      {"idwgrid", "gridding", {{"", {3}}}, 75, true},
      {"flowrun", "flowrun", {{"names.dat", first}}, 97, false},
      // Every name beyond 80 characters (paramfit's fields of 60 among them).
      {"idwgrid", "gridding", {{"", three}}, 90, true},
      {"kriging", "gridding", {{"", three}}, 90, true},
      {"tringrid", "gridding", {{"", three}}, 90, true},
      {"flowrun", "flowrun", {{"", first}, {"names.dat", five}}, 90, false},
      {"transrun", "transrun", {{"", first}, {"names.txt", three}}, 90, true},
      {"paramfit", "paramfit", {{"NAMEFILE.DAT", five}}, 90, false},
      {"fieldgen", "fieldgen", {{"", first}}, 90, true, true},
  };
  for (const LongNameCase& c : cases) {
    SCOPED_TRACE(c.program + " with names in a folder of " + std::to_string(c.folder_length) +
                 " characters");
    const Outcome& expected = example_run(c.program, c.example);
    test::TempDir dir;
    const std::string folder = use_long_names(c, dir.path());
    Outcome outcome = run_in(c.program, dir.path());
    // The result files by the names they have in the example's run; paramfit's protocol
    // names its files (the model file in its field: checked below).
    std::map<std::string, std::string> files, expected_files;
    for (const auto& [path, text] : outcome.files) {
      std::string name = path.rfind(folder, 0) == 0 ? path.substr(folder.size()) : path;
      std::string shown = text;
      for (std::size_t at; (at = shown.find(folder)) != std::string::npos;) {
        shown.erase(at, folder.size());
      }
      files[name] = without_lines(shown, {" Input file:"});
    }
    for (const auto& [name, text] : expected.files) {
      expected_files[name] = without_lines(text, {" Input file:"});
    }
    EXPECT_EQ(outcome.status, expected.status);
    EXPECT_EQ(outcome.err, expected.err);
    if (c.same_console) {
      EXPECT_EQ(outcome.out, expected.out);
    }
    expect_same_files(files, expected_files);
  }
}

// Where a record or a message shows a name in its field, a longer name is shown whole.
TEST(LongFileNames, RecordsAndMessagesShowTheWholeName) {
  const LongNameCase paramfit{"paramfit", "paramfit", {{"NAMEFILE.DAT", {1, 4}}}, 61, false};
  test::TempDir dir;
  const std::string folder = use_long_names(paramfit, dir.path());
  const Outcome run = run_in("paramfit", dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.files.at(folder + "valley.dat.PRF").find(" Input file:      " + folder +
                                                      "valley.dat\n"),
            std::string::npos);
  EXPECT_NE(run.out.find(" Read File: " + folder + "valley.dat\r"), std::string::npos) << run.out;

  fs::remove(dir / folder / "zones.dat");
  const Outcome no_zones = run_in("paramfit", dir.path());
  EXPECT_EQ(no_zones.status, 2);
  EXPECT_NE(no_zones.out.find("COULD NOT FIND FILE " + folder + "zones.dat\n"), std::string::npos)
      << no_zones.out;

  const LongNameCase flowrun{"flowrun", "flowrun", {{"names.dat", {1}}}, 90, false};
  test::TempDir flow_dir;
  const std::string flow_folder = use_long_names(flowrun, flow_dir.path());
  fs::remove(flow_dir / flow_folder / "model.dat");
  const Outcome no_model = run_in("flowrun", flow_dir.path());
  EXPECT_EQ(no_model.status, 2);
  EXPECT_NE(no_model.out.find("The file " + flow_folder + "model.dat does not exist!\n"),
            std::string::npos)
      << no_model.out;
}

// ---------------------------------------------------------------------------------------
// A folder where an input file is expected.

struct FolderCase {
  std::string program, example;
  std::string file;  // replaced by a folder of its name
  std::string err;   // a message that standard error must hold
};

// An input error that says so; a name asked for again is asked for again, as for a file
// that does not open.
TEST(FolderAsInputFile, IsAnInputErrorThatSaysSo) {
  auto folder = [](const std::string& program, const std::string& name) {
    return program + ": " + name + ": the name is a folder, not a file\n";
  };
  const FolderCase cases[] = {
      {"flowrun", "flowrun", "model.dat", folder("flowrun", "model.dat")},
      {"flowrun", "flowrun", "solver.dat", folder("flowrun", "solver.dat")},
      {"flowrun", "flowrun", "obs.dat", folder("flowrun", "obs.dat")},
      {"paramfit", "paramfit", "NAMEFILE.DAT", folder("paramfit", "NAMEFILE.DAT")},
      {"paramfit", "paramfit", "valley.dat", folder("paramfit", "valley.dat")},
      {"paramfit", "paramfit", "control.dat", folder("paramfit", "control.dat")},
      {"paramfit", "paramfit", "wells.obs", folder("paramfit", "wells.obs")},
      {"paramfit", "paramfit", "zones.dat", folder("paramfit", "zones.dat")},
      {"transrun", "transrun", "plume.dat", folder("transrun", "plume.dat")},
      {"idwgrid", "gridding", "wells.dat", folder("idwgrid", "wells.dat")},
      {"kriging", "gridding", "grid.def", folder("kriging", "grid.def")},
      {"flowrun", "flowrun", "names.dat",
       "flowrun: console answer, line 2: unexpected end of file, expected a line (name of the "
       "name file)\n"},
      {"transrun", "transrun", "names.txt",
       "transrun: console answer, line 2: unexpected end of file, expected a line (name of "
       "the name-file)\n"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.program + " with a folder " + c.file);
    test::TempDir dir;
    copy_example(c.example, dir.path());
    fs::remove(dir / c.file);
    fs::create_directory(dir / c.file);
    const Outcome run = run_in(c.program, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

}  // namespace
