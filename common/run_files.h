// The files of one run: no output may be one of the inputs.
#pragma once

#include <string>
#include <vector>

namespace common {

// A file of the run as the user named it, with what it is to the run ("point file").
struct RunFile {
  std::string label;
  std::string name;  // trailing blanks are not part of the name
};

// Before a run creates or replaces anything: an output that is the same existing file as
// one of the inputs, or as the console answers when they come from a file, however it is
// spelled (another path, a link), is an input error naming both, so that a slip in a name
// never overwrites the data the run reads. Files are the same when their device and inode
// are; an output that does not exist yet is no input.
void check_outputs_apart(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

}  // namespace common
