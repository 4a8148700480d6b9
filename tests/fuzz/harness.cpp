/*
 * Runs fuzz targets in a scratch folder of their own, reports the files a run wrote, and adjusts
 * libFuzzer's start. folders() builds the Folders object on first use: it removes scratch folders
 * left by dead fuzzers and makes a new one with mkdtemp. run_in_scratch empties the folder and
 * writes the input files into it. It then scopes Redirect and InFolder objects, so the streams and
 * the working folder come back when that scope closes, even when run throws. LLVMFuzzerInitialize
 * rewrites the arguments and caps the file size before any run.
 */
#include "tests/fuzz/harness.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// Far above what any sensible run writes; a write beyond it fails (EFBIG) instead of
// raising SIGXFSZ.
constexpr rlim_t max_file_size = 64 << 20;

class Discard : public std::streambuf {
 protected:
  // not_eof turns every character, EOF included, into a non-EOF result, so each character is
  // accepted and dropped; xsputn likewise reports all n written.
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

constexpr std::string_view scratch_prefix = "gws-fuzz-";

// Removes the scratch folders of fuzzers that were killed (timeouts and crashes in fork
// mode): each folder's name holds the process id of its fuzzer.
void remove_orphans(const fs::path& tmp) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(tmp, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, scratch_prefix.size(), scratch_prefix) != 0) continue;
    // atoi stops at the dash after the digits; a name without digits gives 0 and is skipped.
    const pid_t pid = std::atoi(name.c_str() + scratch_prefix.size());
    // Signal 0 only tests for the process. Only ESRCH (no such process) removes the folder; a
    // process alive under another user gives EPERM and its folder stays.
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
  }
}

struct Folders {
  fs::path home;     // where the fuzzer was started
  fs::path scratch;  // where every run takes place

  // The home is taken on first use, before any run changes the working folder.
  Folders() : home(fs::current_path()) {
    const char* tmpdir = std::getenv("TMPDIR");
    const fs::path tmp = tmpdir && *tmpdir ? tmpdir : "/tmp";
    remove_orphans(tmp);
    std::string pattern =
        (tmp / (std::string(scratch_prefix) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      std::perror("gws fuzz: cannot create the scratch folder");
      std::abort();
    }
    scratch = pattern;
  }
  ~Folders() {
    std::error_code ignored;
    // Returns home first, so the process is no longer working inside the folder it removes.
    fs::current_path(home, ignored);
    fs::remove_all(scratch, ignored);
  }
};

Folders& folders() {
  // This object is first built when LLVMFuzzerInitialize calls absolute_flag, so the scratch
  // folder exists before any run.
  static Folders instance;
  return instance;
}

// A path given on the command line, made absolute against the starting folder.
std::string absolute_flag(std::string_view flag, std::string_view value) {
  // An empty value, as LLVMFuzzerInitialize may pass, becomes the home path with a trailing slash,
  // so artifacts land in the starting folder.
  if (!value.empty() && value.front() == '/') return std::string(flag) + std::string(value);
  std::string path = folders().home.string() + '/' + std::string(value);
  return std::string(flag) + path;
}

// Swaps a stream's buffer for the length of a run.
class Redirect {
 public:
  Redirect(std::ios& stream, std::streambuf* buffer)
      : stream_(stream), saved_(stream.rdbuf(buffer)) {}
  ~Redirect() {
    stream_.rdbuf(saved_);
    // Clears the eof and fail flags a run may leave, for instance after reading past the answers,
    // so the next run's reads are not blocked.
    stream_.clear();
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  std::ios& stream_;
  std::streambuf* saved_;
};

class InFolder {
 public:
  // This current_path call takes no error_code, so it throws if the folder cannot be entered.
  explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
  ~InFolder() {
    std::error_code ignored;
    fs::current_path(folders().home, ignored);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

}  // namespace

std::string run_in_scratch(const Container& input, const std::function<void()>& run) {
  const fs::path& scratch = folders().scratch;
  // Clearing the folder first keeps the last run's files out of this run and out of written_files.
  for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
  for (const File& file : input.files) {
    // Binary mode keeps line ends byte for byte. The temporary stream is closed at the end of the
    // statement, before run starts.
    std::ofstream(scratch / file.name, std::ios::binary) << file.contents;
  }

  std::stringbuf answers(input.answers, std::ios::in);
  Discard discard;
  const bool verbose = std::getenv("GWS_FUZZ_VERBOSE") != nullptr;
  std::stringbuf messages;
  {
    Redirect in(std::cin, &answers);
    // When verbose, cout gets back its own buffer, so the run's output is shown.
    Redirect out(std::cout, verbose ? std::cout.rdbuf() : &discard);
    Redirect err(std::cerr, &messages);
    InFolder there(scratch);
    run();
  }
  // Printed only after cerr is restored, so the messages reach the real standard error.
  if (verbose) std::cerr << messages.str();
  return messages.str();
}

std::vector<File> written_files(const Container& input) {
  std::vector<File> written;
  for (const auto& entry : fs::directory_iterator(folders().scratch)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    File found{entry.path().filename().string(), {std::istreambuf_iterator<char>(file), {}}};
    bool input_file = false;
    for (const File& given : input.files) {
      // A file counts as an input only if both name and contents match, so an input file the run
      // rewrote is reported as written.
      if (given.name == found.name && given.contents == found.contents) input_file = true;
    }
    if (!input_file) written.push_back(std::move(found));
  }
  // Directory order is unspecified; sorting by name makes the result repeatable.
  std::sort(written.begin(), written.end(),
            [](const File& a, const File& b) { return a.name < b.name; });
  return written;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using fuzz::absolute_flag, fuzz::max_file_size;
  // Static, so the pointers handed back through argv stay valid after return.
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  bool prefix_given = false;
  for (int k = 0; k < *argc; ++k) {
    const std::string_view arg = (*argv)[k];
    bool replaced = false;
    for (std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (arg.substr(0, flag.size()) == flag) {
        args.push_back(absolute_flag(flag, arg.substr(flag.size())));
        prefix_given = true;
        replaced = true;
      }
    }
    if (!replaced) args.emplace_back(arg);
  }
  // Crashes are saved while the working folder is the scratch folder, so without a prefix one
  // pointing at the home folder is added.
  if (!prefix_given) args.push_back(absolute_flag("-artifact_prefix=", ""));
  // A write beyond the cap below fails; libFuzzer must not take its signal for a crash.
  args.emplace_back("-handle_xfsz=0");
  // Pointers are taken only once args stops growing, since a reallocation could move short strings
  // and leave their data pointers dangling.
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();

  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only ever lowers the soft limit; an existing lower limit is kept.
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > max_file_size) {
    limit.rlim_cur = max_file_size;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::signal(SIGXFSZ, SIG_IGN);
  return 0;
}
