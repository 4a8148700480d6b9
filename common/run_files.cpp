#include "common/run_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>
#include <stdexcept>

#include "common/textin.h"

namespace common {

namespace {

// What a name stands for on the file system.
struct Place {
  enum class Kind { regular, other, new_file } kind = Kind::new_file;
  dev_t device = 0;                 // regular
  ino_t inode = 0;                  // regular
  std::string final_name;           // new_file: the folder's real path and the last part
  std::string link_target;          // the name is a link: where its first step leads
  bool same_as(const Place& other) const {
    if (kind != other.kind || kind == Kind::other) return false;
    if (kind == Kind::regular) return device == other.device && inode == other.inode;
    return final_name == other.final_name;
  }
};

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string read_link(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
  if (size < 0) return {};
  target.resize(static_cast<std::size_t>(size));
  return target;
}

// The name as the check reports it, with the note that explains it.
[[noreturn]] void cannot_create(const std::string& name, const std::string& why,
                                const std::string& link_target, const std::string& note) {
  std::string what = "the file cannot be created" + why;
  if (!link_target.empty()) what += "; the name is a link to " + shown_file_name(link_target);
  if (!note.empty()) what.append("; ").append(note);
  throw InputError(InputError::Kind::io, located(shown_file_name(name), 0, what));
}

// Where the output `path` would be written: an existing file, or the name a new file would
// get once every link on the way is followed. A name that can lead nowhere is an input
// error.
Place place_of(const std::string& path, const std::string& note) {
  Place place;
  if (path.empty()) cannot_create(path, " (no file name was given)", {}, note);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) cannot_create(path, system_reason(EISDIR), {}, note);
    place.kind = S_ISREG(st.st_mode) ? Place::Kind::regular : Place::Kind::other;
    place.device = st.st_dev;
    place.inode = st.st_ino;
    return place;
  }
  if (errno != ENOENT) cannot_create(path, system_reason(errno), {}, note);
  // Nothing is there yet, or a link leads to a name not yet there: opening it creates the
  // file at the end of the links.
  std::string name = path;
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (hops == 40) cannot_create(path, system_reason(ELOOP), place.link_target, note);
    std::string target = read_link(name);
    if (place.link_target.empty()) place.link_target = target;
    if (!target.empty() && target[0] != '/') target = folder_of(name) + "/" + target;
    name = target;
  }
  char folder[PATH_MAX];
  if (::realpath(folder_of(name).c_str(), folder) == nullptr) {
    cannot_create(path, system_reason(errno), place.link_target, note);
  }
  place.final_name = std::string(folder);
  if (place.final_name.back() != '/') place.final_name += '/';
  place.final_name += last_part(name);
  return place;
}

// Can the file be created or replaced? Asked of the system without changing anything.
void probe(const std::string& path, const Place& place, const std::string& note) {
  if (place.kind == Place::Kind::other) return;  // a pipe or device is written as it is
  if (place.kind == Place::Kind::regular) {
    // Opening for appending asks the same of the file system as replacing, without cutting.
    const int existing = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (existing < 0) cannot_create(path, system_reason(errno), {}, note);
    ::close(existing);
    return;
  }
  // Created exclusively: a file of this name that another process makes in the meantime is
  // not ours to remove.
  const std::string& name = place.final_name;
  const int made = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (made < 0) {
    if (errno == EEXIST) return;
    cannot_create(path, system_reason(errno), place.link_target, note);
  }
  struct stat ours {}, now {};
  const bool known = ::fstat(made, &ours) == 0;
  ::close(made);
  if (known && ::lstat(name.c_str(), &now) == 0 && now.st_dev == ours.st_dev &&
      now.st_ino == ours.st_ino) {
    ::unlink(name.c_str());
  }
}

// A regular file, which an output could overwrite.
std::optional<Place> regular(bool known, const struct stat& st) {
  if (!known || !S_ISREG(st.st_mode)) return {};
  Place place;
  place.kind = Place::Kind::regular;
  place.device = st.st_dev;
  place.inode = st.st_ino;
  return place;
}

// An input that an output could overwrite: an existing regular file.
std::optional<Place> input_place(const std::string& path) {
  struct stat st {};
  return regular(!path.empty() && ::stat(path.c_str(), &st) == 0, st);
}

// The console answers, when they come from a regular file.
std::optional<Place> answers_place() {
  struct stat st {};
  return regular(::fstat(STDIN_FILENO, &st) == 0, st);
}

const char* const answers_label = "the console answers (standard input)";

[[noreturn]] void overwrites(const std::string& output_name, const std::string& output_label,
                             const std::string& other, const std::string& which) {
  throw InputError(InputError::Kind::invalid,
                   located(shown_file_name(output_name), 0,
                           "the " + output_label + " would overwrite " + other + ", which " +
                               which));
}

// The names of numbered files differ only in the number, which starts where the first
// and the second name part.
std::size_t number_position(const std::string& first, const std::string& second) {
  std::size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  return at;
}

// The console answers' file is one of the numbered files when one of the entries of their
// folder is the file (a hard link of it, or a link that leads to it) and bears one of the
// names. A look at the entries of the folder rather than at each name: the check takes no
// longer for a million names. The number of that name, or 0.
long long numbered_answers(const RunFiles::Numbered& series, const Place& answers) {
  if (series.count < 1) return 0;
  const std::string first = series.name_of(1);
  const std::string folder = folder_of(first);
  const std::size_t at = number_position(first, series.name_of(2));
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  long long hit = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const bool may_be = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN ||
                        entry->d_ino == answers.inode;
    if (!may_be) continue;
    // Spelled as the program names it, with the folder part of the first name.
    const std::string name = first.substr(0, first.rfind('/') + 1) + entry->d_name;
    const long long k = series.number_of(name, at);
    if (k == 0) continue;
    const std::optional<Place> place = input_place(name);
    if (place && place->same_as(answers)) {
      hit = k;
      break;
    }
  }
  ::closedir(dir);
  return hit;
}

}  // namespace

void RunFiles::reads(std::string label, std::string_view name) {
  inputs_.push_back({std::move(label), trim_right(name), {}});
}

void RunFiles::writes(std::string label, std::string_view name, std::string note) {
  outputs_.push_back({std::move(label), trim_right(name), std::move(note)});
  checked_ = false;
}

void RunFiles::writes_numbered(std::string label,
                               std::function<std::string(long long)> name_of, long long count) {
  numbered_.push_back({std::move(label), std::move(name_of), count});
  checked_ = false;
}

long long RunFiles::Numbered::number_of(std::string_view name, std::size_t at) const {
  long long k = 0;
  std::size_t end = at;
  while (end < name.size() && end - at < 18 && name[end] >= '0' && name[end] <= '9') {
    k = k * 10 + (name[end++] - '0');
  }
  if (end == at || name[at] == '0' || k > count) return 0;
  return name_of(k) == name ? k : 0;
}

void RunFiles::check() const {
  struct Output {
    const File* file;
    Place place;
  };
  std::vector<Output> outputs;
  for (const File& file : outputs_) outputs.push_back({&file, place_of(file.name, file.note)});
  // Numbered files share the folder of the first.
  std::vector<std::pair<std::string, Place>> firsts;
  for (const Numbered& series : numbered_) {
    if (series.count < 1) continue;
    const std::string first = series.name_of(1);
    firsts.emplace_back(first, place_of(first, {}));
  }

  struct Input {
    std::string shown;  // "the point file wells.dat"
    Place place;
  };
  std::vector<Input> inputs;
  for (const File& file : inputs_) {
    if (auto place = input_place(file.name)) {
      inputs.push_back({"the " + file.label + " " + shown_file_name(file.name), *place});
    }
  }
  const std::optional<Place> answers = answers_place();
  if (answers) inputs.push_back({answers_label, *answers});

  for (const Output& output : outputs) {
    for (const Input& input : inputs) {
      if (output.place.same_as(input.place)) {
        overwrites(output.file->name, output.file->label, input.shown, "the run reads");
      }
    }
  }
  if (answers) {
    for (const Numbered& series : numbered_) {
      if (const long long k = numbered_answers(series, *answers)) {
        overwrites(series.name_of(k), series.label, answers_label, "the run reads");
      }
    }
  }
  for (std::size_t b = 1; b < outputs.size(); ++b) {
    for (std::size_t a = 0; a < b; ++a) {
      if (!outputs[b].place.same_as(outputs[a].place)) continue;
      overwrites(outputs[b].file->name, outputs[b].file->label,
                 "the " + outputs[a].file->label + " " + shown_file_name(outputs[a].file->name),
                 "the run writes as well");
    }
  }

  for (const Output& output : outputs) probe(output.file->name, output.place, output.file->note);
  for (const auto& [first, place] : firsts) probe(first, place, {});
  checked_ = true;
}

bool RunFiles::planned(const std::string& name) const {
  for (const File& file : outputs_) {
    if (file.name == name) return true;
  }
  for (const Numbered& series : numbered_) {
    if (series.count < 1) continue;
    const std::size_t at = number_position(series.name_of(1), series.name_of(2));
    if (series.number_of(name, at) != 0) return true;
  }
  return false;
}

OutFile RunFiles::open(std::string_view name, OutFile::Delivery delivery) const {
  const std::string path = trim_right(name);
  if (!checked_ || !planned(path)) {
    throw std::logic_error("output opened without the check of the run's files: " + path);
  }
  return OutFile(path, delivery, open_);
}

}  // namespace common
