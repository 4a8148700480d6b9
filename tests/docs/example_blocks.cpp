#include "tests/docs/example_blocks.h"

#include <sstream>

#include "tests/support/run.h"

namespace docs {

ExampleBlocks read_example_blocks(const std::string& path) {
  ExampleBlocks ref;
  ref.text = test::read_file(path);
  std::istringstream in(ref.text);
  const std::string fence = "```", tag = "text";
  std::string line;
  int line_no = 0;
  // Null while inside a block that is not an example or is faulty, so its lines are dropped.
  std::string* file = nullptr;
  bool in_block = false;
  while (std::getline(in, line)) {
    ++line_no;
    if (in_block) {
      if (line == fence) {
        in_block = false;
        file = nullptr;
      } else if (file != nullptr) {
        *file += line + "\n";
      }
      continue;
    }
    // Every fence opens a block, even a plain one, so its closing fence is not taken as an
    // opening.
    if (line.rfind(fence, 0) != 0) continue;
    in_block = true;
    const std::string info = line.substr(fence.size());
    if (info.rfind(tag + " ", 0) != 0) continue;
    const std::string name = info.substr(tag.size() + 1);
    const auto slash = name.find('/');
    // One folder and one file name, without blanks.
    const bool well_formed = slash != std::string::npos && slash > 0 &&
                             slash + 1 < name.size() &&
                             name.find('/', slash + 1) == std::string::npos &&
                             name.find_first_of(" \t") == std::string::npos;
    if (!well_formed || ref.sets[name.substr(0, slash)].count(name.substr(slash + 1)) > 0) {
      ref.faults.push_back("line " + std::to_string(line_no) + ": " + line);
      continue;
    }
    file = &ref.sets[name.substr(0, slash)][name.substr(slash + 1)];
  }
  if (in_block) ref.faults.push_back("a block is not closed");
  return ref;
}

}  // namespace docs
