// The one check of a run's files: every output creatable (a link through its target), none
// of them an input, no two of them one file; regular files only. Nothing is changed by it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/run_files.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

// A file as it is handed to RunFiles: the label used in messages, and the name.
struct File {
  std::string label, name;
};

// One scenario of the check: its input and output files, the expected message, and the links and
// pipes to create first.
struct Case {
  std::string what;
  std::vector<File> reads, writes;
  std::string message;  // "" when the check passes
  std::vector<std::pair<std::string, std::string>> links = {};  // name -> where it leads
  std::vector<std::string> fifos = {};
};

// Names are relative to the test's folder, which is the working folder during the check.
TEST(RunFiles, OneCheckOfEveryOutput) {
  // The cases cover links into missing folders, folders, blank names, outputs sharing one file
  // under different spellings or through links, an output that is an input, a device and a pipe.
  // In the device and pipe cases, sharing is accepted.
  const std::vector<Case> cases = {
      {"a link into a missing folder",
       {},
       {{"protocol file", "proto.out"}},
       "proto.out: the file cannot be created (No such file or directory); the name is a link "
       "to nothere/proto.out",
       {{"proto.out", "nothere/proto.out"}}},
      {"links to a file not yet there, in a folder that is",
       {},
       {{"protocol file", "proto.out"}},
       "",
       {{"proto.out", "step.out"}, {"step.out", "sub/target.out"}}},
      {"a new name in a missing folder", {}, {{"grid value file", "nodir/out.grd"}},
       "nodir/out.grd: the file cannot be created (No such file or directory)"},
      {"a folder", {}, {{"grid value file", "sub"}},
       "sub: the file cannot be created (Is a directory)"},
      {"no name", {}, {{"grid value file", "   "}},
       "\"\": the file cannot be created (no file name was given)"},
      {"two outputs on one existing file",
       {},
       {{"protocol file", "old.out"}, {"observation-result file", "sub/../old.out"}},
       "sub/../old.out: the observation-result file would overwrite the protocol file old.out, "
       "which the run writes as well"},
      {"two outputs on one new file, spelled apart",
       {},
       {{"observation-result file", "out.x"}, {"protocol file", "./out.x"}},
       "./out.x: the protocol file would overwrite the observation-result file out.x, which "
       "the run writes as well"},
      {"a new name and a link that leads to it",
       {},
       {{"breakthrough file", "sub/new.out"}, {"concentration file", "conc.out"}},
       "conc.out: the concentration file would overwrite the breakthrough file sub/new.out, "
       "which the run writes as well",
       {{"conc.out", "sub/new.out"}}},
      {"an output that is an input through a link",
       {{"model file", "old.out"}},
       {{"flow-field file", "field.1"}},
       "field.1: the flow-field file would overwrite the model file old.out, which the run reads",
       {{"field.1", "old.out"}}},
      {"a device as input and outputs",
       {{"observation file", "/dev/null"}},
       {{"observation-result file", "/dev/null"}, {"protocol file", "/dev/null"}},
       ""},
      {"a pipe twice", {}, {{"protocol file", "p.fifo"}, {"hydrograph file", "p.fifo"}}, "", {},
       {"p.fifo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    // Every case starts with a "sub" folder and an existing old.out, which the cases name as a
    // target or an input.
    fs::create_directory(dir / "sub");
    test::write_file(dir / "old.out", "an earlier result\n");
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
    // mkfifo must succeed; otherwise the case stops.
    for (const std::string& fifo : c.fifos) ASSERT_EQ(mkfifo((dir / fifo).c_str(), 0600), 0);
    const auto listing = [&] {
      std::vector<std::string> names;
      for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        names.push_back(entry.path().lexically_relative(dir.path()).string());
      }
      std::sort(names.begin(), names.end());
      return names;
    };
    // The listing before the check is kept to show afterwards that the check created and removed
    // nothing.
    const std::vector<std::string> before = listing();

    const fs::path cwd = fs::current_path();
    // Relative names resolve against the working folder. It is switched to the test folder only
    // for the check and restored before the expectations, so a failing expectation cannot leave it
    // switched.
    fs::current_path(dir.path());
    common::RunFiles files;
    for (const File& f : c.reads) files.reads(f.label, f.name);
    for (const File& f : c.writes) files.writes(f.label, f.name);
    std::string message;
    try {
      files.check();
    } catch (const common::InputError& e) {
      message = e.message();
    }
    fs::current_path(cwd);

    EXPECT_EQ(message, c.message);
    EXPECT_EQ(listing(), before);
    // The contents of old.out must survive even the cases that would overwrite it.
    EXPECT_EQ(test::read_file(dir / "old.out"), "an earlier result\n");
  }
}

// Outputs open only from a checked list; a file named later waits for the next check.
TEST(RunFiles, OutputsOpenOnlyOnceChecked) {
  test::TempDir dir;
  common::RunFiles files;
  const std::string first = (dir / "a.out").string(), second = (dir / "b.out").string();
  files.writes("protocol file", first);
  // Opening before any check throws logic_error.
  EXPECT_THROW(files.open(first), std::logic_error);
  files.check();
  files.open(first).close();
  // Naming a new output after a check puts that output back behind the next check, while the first
  // stays openable.
  files.writes("hydrograph file", second);
  EXPECT_THROW(files.open(second), std::logic_error);
  // A name never given to writes is refused even though it lies in the checked folder.
  EXPECT_THROW(files.open((dir / "c.out").string()), std::logic_error);
  files.check();
  files.open(second).close();
  EXPECT_TRUE(fs::exists(second));
}

// The message of closing a file that fails.
std::string closing_failure(common::OutFile& file) {
  // closing_failure returns the InputError message of a failed close, or "closed" when the close
  // succeeds.
  try {
    file.close();
  } catch (const common::InputError& e) {
    return e.message();
  }
  return "closed";
}

// A failed write stops the run; its message says where, and which of the run's other files
// it leaves short. At the end of the run (nowhere to tell) the others are whole.
TEST(RunFiles, AFailedWriteNamesTheFilesItLeavesShort) {
  test::TempDir dir;
  common::RunFiles files;
  const std::string hydrograph = (dir / "m.HVT").string(), protocol = (dir / "p.out").string();
  files.writes("hydrograph file", hydrograph);
  files.writes("protocol file", protocol);
  // /dev/full accepts the open but fails the write with "No space left on device".
  files.writes("flow-field file", "/dev/full");
  files.check();
  int period = 2;
  // The callback reports where the run stopped. Once period is above 3 it returns "", which stands
  // for the end of the run, and the message then names no other files.
  files.when_stopped([&]() -> std::string {
    return period > 3 ? "" : "in period " + std::to_string(period) + ", step 4";
  });
  const std::string full = "/dev/full: the file could not be written (No space left on device)";
  common::OutFile h = files.open(hydrograph), p = files.open(protocol);
  struct Row {
    int period;
    bool protocol_open;
    std::string message;
  };
  // Each row resets the period and the open files. Period 2 names both open outputs, period 4 adds
  // nothing, and period 1 with the protocol closed names only the hydrograph file.
  for (const Row& row : std::vector<Row>{
           {2, true, full + "; the run stopped in period 2, step 4; " + hydrograph + " and " +
                         protocol + " end there"},
           {4, true, full},
           {1, false, full + "; the run stopped in period 1, step 4; " + hydrograph +
                          " ends there"}}) {
    period = row.period;
    if (!row.protocol_open) p.close();
    common::OutFile field = files.open("/dev/full");
    // The record is buffered, so the failure surfaces when the file is closed.
    field.record("x");
    EXPECT_EQ(closing_failure(field), row.message);
  }
}

}  // namespace
