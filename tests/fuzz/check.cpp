#include "tests/fuzz/check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "common/error.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/program.h"

namespace fuzz {

namespace {

constexpr std::string_view non_finite_words[] = {"NaN", "Inf", "Infinity"};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether `text` holds `word` with no letter right before or after it.
bool holds_word(std::string_view text, std::string_view word) {
  for (std::size_t pos = text.find(word); pos != std::string_view::npos;
       pos = text.find(word, pos + 1)) {
    const std::size_t end = pos + word.size();
    if ((pos == 0 || !is_letter(text[pos - 1])) && (end == text.size() || !is_letter(text[end]))) {
      return true;
    }
  }
  return false;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

Announced announced(const std::string& program, const std::string& messages, int status) {
  Announced known;
  known.singular_pause = messages.find("Singular Matrix\n") != std::string::npos;
  known.failed_solve = program == "flowrun" &&
                       (status == 1 || messages.find("did not converge") != std::string::npos);
  std::string_view rest = messages;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.find("not finite") == std::string_view::npos &&
        line.find("beyond single precision") == std::string_view::npos) {
      continue;
    }
    // Any word of the line may be a file name: "<program>: <file>: ..." or a list.
    for (std::size_t pos = line.find(' '); pos != std::string_view::npos;
         pos = line.find(' ', pos + 1)) {
      const std::size_t word_end = line.find_first_of(" ,:;", pos + 1);
      const std::string_view word = line.substr(pos + 1, word_end - pos - 1);
      if (!word.empty()) known.files.emplace_back(word);
    }
  }
  return known;
}

std::string non_finite_in_written_files(const Container& input, const Announced& known) {
  if (known.failed_solve) return {};
  std::string given = input.answers;
  for (const File& file : input.files) given += "\n" + file.contents;
  for (const File& file : written_files(input)) {
    if (std::find(known.files.begin(), known.files.end(), file.name) != known.files.end()) {
      continue;
    }
    const bool protocol = known.singular_pause && ends_with(file.name, ".PRF");
    bool parameter_values = false;
    std::string_view rest = file.contents;
    for (int line_no = 1; !rest.empty(); ++line_no) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (line == " Current parameter values:") parameter_values = true;
      if (line == " Comparison:") parameter_values = false;
      if (protocol && parameter_values && line.substr(0, 5) == "Zone ") continue;
      for (std::string_view word : non_finite_words) {
        if (holds_word(line, word) && !holds_word(given, word)) {
          return file.name + ", line " + std::to_string(line_no) + ": " + std::string(line);
        }
      }
    }
  }
  return {};
}

double read_work(const Container& input, const std::function<double()>& read) {
  double work = 0;
  run_in_scratch(input, [&] {
    try {
      work = read();
    } catch (const common::InputError&) {
    }
  });
  return work;
}

bool within_work_cap(const Container& input, double cap) {
  const double work = work_of(input);
  const char* cap_set = std::getenv("GWS_FUZZ_WORK_CAP");
  const bool within = work <= (cap_set ? std::atof(cap_set) : cap);
  if (std::getenv("GWS_FUZZ_VERBOSE")) {
    std::fprintf(stderr, "gws fuzz: the run asks for %.3g cell or node updates%s\n", work,
                 within ? "" : ", beyond the cap: skipped");
  }
  return within;
}

void run_and_check(const Container& input, int (*program_main)(), const std::string& program) {
  int status = -1;
  std::string messages;
  try {
    messages = run_in_scratch(input, [&] { status = program_main(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gws fuzz: the run ended through an uncaught exception: %s\n", e.what());
    std::abort();
  }
  if (status < 0 || status > 2) {
    std::fprintf(stderr, "gws fuzz: the run ended with exit status %d\n", status);
    std::abort();
  }
  // Every real read is finite, so a value that is not finite in a result is a fault; the
  // check is optional because known ones would stop every session.
  if (status != 2 && std::getenv("GWS_FUZZ_NAN")) {
    const std::string where =
        non_finite_in_written_files(input, announced(program, messages, status));
    if (!where.empty()) {
      std::fprintf(stderr,
                   "gws fuzz: a run with exit status %d wrote a value that is not finite: %s\n",
                   status, where.c_str());
      std::abort();
    }
  }
}

}  // namespace fuzz
