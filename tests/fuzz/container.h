// One fuzz input holds the console answers and the input files of one program run, as text:
//
//   <console answers, any number of lines>
//   @@@ <file name>
//   <the file's contents>
//   @@@ <another file name>
//   ...
//
// A line that starts with "@@@ " begins a file; the answers are everything before the first
// such line. A file's contents are its lines up to the next such line, their line ends
// included; the last file runs to the end of the input, with or without a final line end.
// tests/fuzz/seeds.py packs example folders into this form and unpacks inputs into folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct File {
  std::string name, contents;
};

struct Container {
  std::string answers;
  std::vector<File> files;
};

// nullopt when a file name is not a plain name of the scratch folder (empty, ".", "..", or
// holding a slash, a NUL or a line end), or when a name a program could take from the answers
// or the files might lead out of the scratch folder (stays_in_folder()).
std::optional<Container> unpack(std::string_view data);

// False when `text` could give a program a file name outside the folder it runs in: a slash
// at the start of a line or right after a quote (a whole-line name or a quoted text), or
// "../" anywhere. Other names stay in the folder, which holds no subfolder.
bool stays_in_folder(std::string_view text);

}  // namespace fuzz
