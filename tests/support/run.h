// Helpers of the end-to-end tests: a fresh temporary folder, small files, and a run of a
// built program with its console answers on standard input.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace test {

// A new empty folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the program `name` from the build's bin folder inside `dir`, with `answers` on
// standard input.
RunResult run_program(const std::string& name, const std::filesystem::path& dir,
                      const std::string& answers);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// Every file of `dir` by name with its content, except the run's own hidden files and the
// names in `except` (the inputs).
std::map<std::string, std::string> files_of(const std::filesystem::path& dir,
                                            const std::set<std::string>& except = {});

// Copies a fixture file of tests/data into `dir`.
void copy_fixture(const std::string& fixture, const std::filesystem::path& dir);

}  // namespace test
