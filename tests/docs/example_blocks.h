// The example blocks of a reference in docs/: a block opens with "```text <set>/<file>" and
// holds the file <file> of the example set <set> (an input file in the input-file
// reference, a result file or a run of its lines in the result-file reference).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace docs {

using Files = std::map<std::string, std::string>;  // file name to content

struct ExampleBlocks {
  std::string text;                   // the whole reference
  std::map<std::string, Files> sets;  // by set name
  std::vector<std::string> faults;    // blocks whose info string is not "text <set>/<file>",
                                      // a file given twice, a block not closed
};

// Blocks with another info string (plain blocks of messages, for instance) are not examples.
ExampleBlocks read_example_blocks(const std::string& path);

}  // namespace docs
