#include "tests/fuzz/container.h"

namespace fuzz {

namespace {

constexpr std::string_view marker = "@@@ ";

bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\0\r\n", 4)) == std::string_view::npos;
}

// Position of the next line at or after `from` that starts with the marker; npos if none.
std::size_t next_marker(std::string_view data, std::size_t from) {
  for (std::size_t pos = from; pos < data.size();) {
    if (data.substr(pos, marker.size()) == marker) return pos;
    const std::size_t end = data.find('\n', pos);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return std::string_view::npos;
}

}  // namespace

bool stays_in_folder(std::string_view text) {
  if (text.find("../") != std::string_view::npos) return false;
  for (std::size_t pos = text.find('/'); pos != std::string_view::npos;
       pos = text.find('/', pos + 1)) {
    if (pos == 0) return false;
    const char before = text[pos - 1];
    if (before == '\n' || before == '\r' || before == '\'' || before == '"') return false;
  }
  return true;
}

std::optional<Container> unpack(std::string_view data) {
  Container input;
  std::size_t pos = next_marker(data, 0);
  input.answers = data.substr(0, pos);
  while (pos != std::string_view::npos) {
    const std::size_t name_end = data.find('\n', pos);
    if (name_end == std::string_view::npos) return std::nullopt;
    File file;
    file.name = data.substr(pos + marker.size(), name_end - pos - marker.size());
    if (!plain_name(file.name)) return std::nullopt;
    pos = next_marker(data, name_end + 1);
    file.contents = data.substr(name_end + 1, pos == std::string_view::npos
                                                  ? std::string_view::npos
                                                  : pos - name_end - 1);
    input.files.push_back(std::move(file));
  }
  if (!stays_in_folder(input.answers)) return std::nullopt;
  for (const File& file : input.files) {
    if (!stays_in_folder(file.contents)) return std::nullopt;
  }
  return input;
}

}  // namespace fuzz
