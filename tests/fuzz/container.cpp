/*
 * Splits one fuzz input into console answers and named files, and answers two questions the
 * targets ask about such input. unpack uses next_marker to find marker lines, takes everything
 * before the first one as the answers, and cuts each file from its name line up to the next marker
 * line. A single name that is not plain rejects the whole input. names_stay_in_folder screens text
 * that a program reads as file names, and named_in_answers looks for a file name among the trimmed
 * answer lines.
 */
#include "tests/fuzz/container.h"

namespace fuzz {

namespace {

constexpr std::string_view marker = "@@@ ";

bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 4 keeps the NUL in the set; the bare literal would end at the NUL and test
  // only the slash.
  return name.find_first_of(std::string_view("/\0\r\n", 4)) == std::string_view::npos;
}

// Position of the next line at or after `from` that starts with the marker; npos if none.
std::size_t next_marker(std::string_view data, std::size_t from) {
  // Only line starts are tested: after a miss the scan jumps past the next newline, so a marker in
  // the middle of a line never counts.
  for (std::size_t pos = from; pos < data.size();) {
    if (data.substr(pos, marker.size()) == marker) return pos;
    const std::size_t end = data.find('\n', pos);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return std::string_view::npos;
}

}  // namespace

bool names_stay_in_folder(std::string_view text) {
  if (text.find("../") != std::string_view::npos) return false;
  for (std::size_t start = 0; start < text.size();) {
    // Leading blanks, tabs, commas and quotes are skipped, so a line such as " '/x" still counts
    // as starting with a slash.
    const std::size_t first = text.find_first_not_of(" \t,'\"", start);
    if (first != std::string_view::npos && text[first] == '/') return false;
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

bool named_in_answers(const Container& input, std::string_view name) {
  std::string_view rest = input.answers;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    // Example: "  data.txt \r" has first 2 and last non-blank 9, so the length is 9 + 1 - 2 = 8
    // and the line becomes "data.txt"; answers with CRLF ends still match.
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    if (line == name) return true;
  }
  return false;
}

std::optional<Container> unpack(std::string_view data) {
  Container input;
  std::size_t pos = next_marker(data, 0);
  input.answers = data.substr(0, pos);
  while (pos != std::string_view::npos) {
    const std::size_t name_end = data.find('\n', pos);
    // A marker line with no newline after it is refused, because its name has no end.
    if (name_end == std::string_view::npos) return std::nullopt;
    File file;
    file.name = data.substr(pos + marker.size(), name_end - pos - marker.size());
    if (!plain_name(file.name)) return std::nullopt;
    pos = next_marker(data, name_end + 1);
    // Contents begin after the name line's newline and stop just before the next marker, so the
    // last content line keeps its newline; with no later marker they run to the end.
    file.contents = data.substr(name_end + 1, pos == std::string_view::npos
                                                  ? std::string_view::npos
                                                  : pos - name_end - 1);
    input.files.push_back(std::move(file));
  }
  return input;
}

}  // namespace fuzz
