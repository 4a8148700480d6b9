#include "tests/fuzz/check.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

struct NonFinite {
  std::size_t pos;
  bool infinity;  // Infinity or Inf, with or without a minus sign; else NaN
};

// The values that are not finite in a line: the words NaN, Infinity and Inf, not part of a
// longer word.
std::vector<NonFinite> non_finite_in(std::string_view line) {
  std::vector<NonFinite> found;
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    if (pos > 0 && is_letter(line[pos - 1])) continue;
    for (const std::string_view word : {"NaN", "Infinity", "Inf"}) {
      const std::size_t end = pos + word.size();
      if (line.substr(pos, word.size()) != word || (end < line.size() && is_letter(line[end]))) {
        continue;
      }
      found.push_back({pos, word != "NaN"});
      pos = end - 1;
      break;
    }
  }
  return found;
}

// A name from a message and the name of a file in the folder the run took place in.
bool same_file(const std::string& named, const std::string& file) {
  return std::filesystem::path(named).lexically_normal() == std::filesystem::path(file);
}

bool written(const Run& run, const std::string& named) {
  for (const File& file : run.written) {
    if (same_file(named, file.name)) return true;
  }
  return false;
}

// What the program's own warnings and its exit status announce. A message line counts only
// in the whole form the program writes it: the words of an echoed answer or of a quoted
// value stand inside a message of another form.
struct Announced {
  bool singular_pause = false;
  std::vector<std::pair<std::string, long>> infinities;     // file, Infinity values in it
  std::vector<std::pair<std::string, long>> not_numbers;    // file, NaN values in it
  long unstable_from = 0;                                   // time step, 0 for none
  std::vector<std::string> unstable_files;
  std::vector<std::pair<std::string, long>> protocol_from;  // paramfit: file, pass
  // flowrun's protocol: file, and the line of the step from which on head changes are
  // written as Infinity.
  std::vector<std::pair<std::string, std::string>> changes_from;
  long time_beyond_from = 0;            // transrun's simulated time: time step, 0 for none
  std::vector<std::string> time_files;  // in seconds in the first, in days in the second
};

// The files of a transrun warning, "<first><separator><second>" or, where `alone` is set,
// "<first>" alone. Where a name holds the separator too, the split is the one that names
// files the run wrote.
std::vector<std::string> named_files(const Run& run, const std::string& names,
                                     const std::string& separator, bool alone) {
  if (alone && written(run, names)) return {names};
  for (std::size_t at = names.find(separator); at != std::string::npos;
       at = names.find(separator, at + 1)) {
    const std::string first = names.substr(0, at), second = names.substr(at + separator.size());
    if (written(run, first) && written(run, second)) return {first, second};
  }
  return {};
}

Announced announced(const Run& run) {
  // paramfit's single-precision files, the flow-field files and the observation results:
  // the records named after the count are the flow-field file's.
  static const std::regex beyond_precision(
      "(?:paramfit|flowrun): (.+): ([0-9]{1,9}) values? beyond (?:single|double) precision "
      "written as Infinity or -Infinity(?:, in the [a-z ,-]+)?");
  static const std::regex not_numbers(
      "(?:paramfit|flowrun): (.+): (?:1 value that is not a number|([0-9]{1,9}) values that "
      "are not numbers) \\(the results of values beyond double precision\\) written as NaN, "
      "in the [a-z ,-]+");
  static const std::regex protocol_from(
      "paramfit: (.+): from optimization pass ([0-9]{1,9}) on, values that are not finite "
      "are written as NaN, Infinity or -Infinity: the [A-Za-z ,]+");
  static const std::regex changes_beyond(
      "flowrun: (.+): from stress period ([0-9]{1,3}), time step ([0-9]{1,4}) on, head "
      "changes or their sums beyond double precision are written as Infinity");
  static const std::regex unstable(
      "transrun: from time step ([0-9]{1,9}) \\(day [^()]*\\) on, concentrations are not "
      "finite \\(beyond single precision or not a number\\) in (.+); a shorter time step may "
      "keep the explicit steps stable");
  static const std::regex time_beyond(
      "transrun: from time step ([0-9]{1,9}) on, the simulated time lies beyond single "
      "precision in seconds, written as Infinity in (.+); a shorter simulated period keeps it "
      "within");
  Announced known;
  const std::vector<std::string_view> lines = lines_of(run.messages);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string line(lines[k]);
    std::smatch match;
    const bool flow_program = run.program == "paramfit" || run.program == "flowrun";
    if (run.program == "paramfit" && line == "Singular Matrix" && k + 1 < lines.size() &&
        lines[k + 1] == "Press Enter to Continue.") {
      known.singular_pause = true;
    } else if (flow_program && std::regex_match(line, match, beyond_precision) &&
               line.starts_with(run.program + ": ")) {
      known.infinities.emplace_back(match[1], std::stol(match[2]));
    } else if (flow_program && std::regex_match(line, match, not_numbers) &&
               line.starts_with(run.program + ": ")) {
      known.not_numbers.emplace_back(match[1], match[2].matched ? std::stol(match[2]) : 1);
    } else if (run.program == "flowrun" && std::regex_match(line, match, changes_beyond)) {
      const auto right = [](const std::string& digits, std::size_t width) {
        return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
      };
      known.changes_from.emplace_back(
          match[1], "Period=" + right(match[2], 3) + " STEP=" + right(match[3], 4));
    } else if (run.program == "paramfit" && std::regex_match(line, match, protocol_from)) {
      known.protocol_from.emplace_back(match[1], std::stol(match[2]));
    } else if (run.program == "transrun" && std::regex_match(line, match, unstable)) {
      known.unstable_files = named_files(run, match[2], " and ", false);
      if (!known.unstable_files.empty()) known.unstable_from = std::stol(match[1]);
    } else if (run.program == "transrun" && std::regex_match(line, match, time_beyond)) {
      known.time_files =
          named_files(run, match[2], ", and at the end in days, written as Infinity in ", true);
      if (!known.time_files.empty()) known.time_beyond_from = std::stol(match[1]);
    }
  }
  return known;
}

// The number alone on line `line_no` (from 1) of a file, after its first `skip`
// characters, or -1.
long count_on(const std::vector<std::string_view>& lines, long line_no, std::size_t skip = 0) {
  if (line_no < 1 || line_no > static_cast<long>(lines.size())) return -1;
  std::string_view line = lines[static_cast<std::size_t>(line_no - 1)];
  line = line.substr(std::min(skip, line.size()));
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos || line.size() - first > 9) return -1;
  long value = 0;
  for (const char c : line.substr(first)) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool after_first_value(std::string_view line, std::size_t pos) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && pos > line.find(' ', first);
}

struct LineRange {
  long first, last;  // line numbers, from 1
};

bool within(const std::vector<LineRange>& ranges, long line_no) {
  for (const LineRange& range : ranges) {
    if (range.first <= line_no && line_no <= range.last) return true;
  }
  return false;
}

// The lines of paramfit's protocol, read in order: where its parameter values and its
// comparison tables stand, and which line holds the name of the optimized model file.
class ProtocolLines {
 public:
  void next(std::string_view line) {
    model_file_ = line == " A model file with the optimized data is saved in ";
    if (line == " Current parameter values:") parameter_values_ = true;
    if (line == " Comparison:") {
      parameter_values_ = false;
      comparison_ = true;
    }
    if (line.empty()) comparison_ = false;
  }
  bool parameter_values() const { return parameter_values_; }

  // Whether the value at `pos` of `line` (the line after the one given last to next)
  // stands in a name or label that the protocol copies from the input.
  bool copied(std::string_view line, std::size_t pos) const {
    if (model_file_) return true;
    if (comparison_ && line.size() == 50 && pos < 10) return true;  // observation name
    if ((starts_with(line, "Max. deviation:") || starts_with(line, "Min. deviation:")) &&
        pos >= 51) {
      return true;  // observation name
    }
    if ((starts_with(line, " Input file:") || starts_with(line, " Observation file:")) &&
        pos >= 18) {
      return true;  // model file name
    }
    for (const std::string_view unit_after : {"Transmissivity [L^2/", "Hydraulic conductiv [L/",
                                              " Specified Boundary Flow [L^3/",
                                              " Recharge [L^3/L^2/", " Leakage factors [1/"}) {
      if (starts_with(line, unit_after) && pos >= unit_after.size() &&
          pos < unit_after.size() + 4) {
        return true;  // time-unit label
      }
    }
    return false;
  }

 private:
  bool parameter_values_ = false;
  bool comparison_ = false;
  bool model_file_ = false;
};

// An observation-result line: two blanks, the name in 10 characters and three fixed fields
// of 12, each after a comma and a blank.
bool observation_name(std::string_view line, std::size_t pos) {
  return line.size() == 54 && starts_with(line, "  ") && line.substr(12, 2) == ", " &&
         line.substr(26, 2) == ", " && line.substr(40, 2) == ", " && pos >= 2 && pos < 12;
}

std::string unexplained_in(const Run& run, const Announced& known, const File& file) {
  const std::vector<std::string_view> lines = lines_of(file.contents);
  const std::string_view first_line = lines.empty() ? std::string_view() : lines.front();

  long infinities = 0, not_numbers = 0;
  for (const auto& [named, count] : known.infinities) {
    if (same_file(named, file.name)) infinities += count;
  }
  for (const auto& [named, count] : known.not_numbers) {
    if (same_file(named, file.name)) not_numbers += count;
  }
  bool unstable = false;
  for (const std::string& named : known.unstable_files) unstable |= same_file(named, file.name);
  // transrun's simulated time: the first value of the breakthrough lines from the step named
  // on, and the time of the concentration file.
  long times_from = 0;
  if (!known.time_files.empty() && same_file(known.time_files[0], file.name) &&
      first_line == " ZEBDATA-3") {
    times_from = 4 + known.time_beyond_from;
  }
  const bool final_time = known.time_files.size() == 2 &&
                          same_file(known.time_files[1], file.name) && first_line == " ZEBDATA-4";

  // Values of an unstable transport, by the file's layout.
  std::vector<LineRange> whole_lines;  // every value of these lines
  long series_from = 0;                // in a time series, the values after the time
  if (unstable && first_line == " ZEBDATA-3") series_from = 4 + known.unstable_from;
  if (unstable && first_line == " ZEBDATA-4") {
    const long nx = count_on(lines, 3), ny = count_on(lines, 4);
    if (nx >= 1 && ny >= 1) whole_lines.push_back({5 + nx + ny, 4 + nx + 2 * ny});
  }

  const bool names_copied = run.program == "flowrun" || run.program == "paramfit";
  const bool protocol = run.program == "paramfit" && ends_with(file.name, ".PRF");
  // paramfit's protocol: every value from the block of the pass named on (or from its
  // results block, where no later pass block was written).
  long pass_from = 0;
  for (const auto& [named, pass] : known.protocol_from) {
    if (protocol && same_file(named, file.name)) pass_from = pass;
  }
  bool announced_block = false;
  // flowrun's protocol: the Infinity values from the line of the step named on.
  std::string changes_from;
  for (const auto& [named, step_line] : known.changes_from) {
    if (run.program == "flowrun" && same_file(named, file.name)) changes_from = step_line;
  }
  bool changes_announced = false;
  ProtocolLines protocol_lines;
  for (long line_no = 1; line_no <= static_cast<long>(lines.size()); ++line_no) {
    const std::string_view line = lines[static_cast<std::size_t>(line_no - 1)];
    if (!changes_from.empty() && line == changes_from) changes_announced = true;
    if (pass_from > 0 && !announced_block) {
      announced_block =
          (starts_with(line, "Iteration:") && count_on(lines, line_no, 10) >= pass_from) ||
          line == "                OPTIMIZATION RESULTS";
    }
    if (announced_block) continue;
    for (const NonFinite& value : non_finite_in(line)) {
      if (names_copied && observation_name(line, value.pos)) continue;
      if (protocol && protocol_lines.copied(line, value.pos)) continue;
      if (known.singular_pause && protocol && protocol_lines.parameter_values() &&
          starts_with(line, "Zone ")) {
        continue;
      }
      if (within(whole_lines, line_no)) continue;
      if (series_from > 0 && line_no >= series_from && after_first_value(line, value.pos)) {
        continue;
      }
      if (value.infinity && times_from > 0 && line_no >= times_from &&
          !after_first_value(line, value.pos)) {
        continue;
      }
      if (value.infinity && final_time && line_no == 2) continue;
      if (value.infinity && changes_announced) continue;
      if (value.infinity && infinities > 0) {
        --infinities;
        continue;
      }
      if (!value.infinity && not_numbers > 0) {
        --not_numbers;
        continue;
      }
      return file.name + ", line " + std::to_string(line_no) + ": " + std::string(line);
    }
    if (protocol) protocol_lines.next(line);
  }
  return {};
}

}  // namespace

std::string unexplained_non_finite(const Run& run) {
  if (run.status != 0 && run.status != 1) return {};
  const Announced known = announced(run);
  for (const File& file : run.written) {
    std::string where = unexplained_in(run, known, file);
    if (!where.empty()) return where;
  }
  return {};
}

}  // namespace fuzz
