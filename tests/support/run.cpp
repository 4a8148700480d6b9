/*
 * Gives the end-to-end tests a scratch folder and a way to run a built program in it. TempDir
 * makes a uniquely named folder and deletes it with its contents on destruction. run_program feeds
 * the answers from a file on standard input, collects status, output and errors through hidden
 * files, then removes them. files_of reads back what the run left.
 */
#include "tests/support/run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  // The name joins the process id with a random number; create_directory returns false when the
  // folder exists, so up to 100 draws are tried before throwing.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        fs::temp_directory_path() / ("gws-test-" + std::to_string(getpid()) + "-" +
                                     std::to_string(rd()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::map<std::string, std::string> files_of(const fs::path& dir,
                                            const std::set<std::string>& except) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Skipping names that start with a dot leaves out a run's .answers, .stdout and .stderr.
    if (!entry.is_regular_file() || name.front() == '.' || except.count(name) > 0) continue;
    files[name] = read_file(entry.path());
  }
  return files;
}

void copy_fixture(const std::string& fixture, const fs::path& dir) {
  const fs::path from = fs::path(GWS_TEST_DATA) / fixture;
  fs::copy_file(from, dir / from.filename(), fs::copy_options::overwrite_existing);
}

RunResult run_program(const std::string& name, const fs::path& dir, const std::string& answers) {
  const fs::path exe = fs::path(GWS_BIN_DIR) / name;
  write_file(dir / ".answers", answers);
  const std::string command = "cd '" + dir.string() + "' && '" + exe.string() +
                              "' < .answers > .stdout 2> .stderr";
  const int raw = std::system(command.c_str());
  RunResult result;
  // A program ended by a signal reports -1, the same as a default RunResult.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_file(dir / ".stdout");
  result.err = read_file(dir / ".stderr");
  fs::remove(dir / ".answers");
  fs::remove(dir / ".stdout");
  fs::remove(dir / ".stderr");
  return result;
}

}  // namespace test
