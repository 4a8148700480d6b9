#include "common/run_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/error.h"
#include "common/textin.h"

namespace common {

namespace {

struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

bool identify(const std::string& field, Identity& id) {
  const std::string path = trim_right(field);
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

}  // namespace

void check_outputs_apart(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
  struct Input {
    const RunFile* file;  // nullptr: the console answers
    Identity id;
  };
  std::vector<Input> read;
  for (const RunFile& input : inputs) {
    Identity id{};
    if (identify(input.name, id)) read.push_back({&input, id});
  }
  // Answers typed at a terminal or piped in have no file to lose.
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    read.push_back({nullptr, {st.st_dev, st.st_ino}});
  }
  if (read.empty()) return;
  for (const RunFile& output : outputs) {
    Identity id{};
    if (!identify(output.name, id)) continue;
    for (const Input& input : read) {
      if (!(input.id == id)) continue;
      const std::string which =
          input.file ? "the " + input.file->label + " " + shown_file_name(input.file->name)
                     : std::string("the console answers (standard input)");
      throw InputError(InputError::Kind::invalid,
                       located(shown_file_name(output.name), 0,
                               "the " + output.label + " would overwrite " + which +
                                   ", which the run reads"));
    }
  }
}

}  // namespace common
