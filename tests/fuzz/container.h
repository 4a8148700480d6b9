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
// holding a slash, a NUL or a line end).
std::optional<Container> unpack(std::string_view data);

// False when a line of `text`, taken as a file name, could lead out of the folder a program
// runs in: a slash after nothing but blanks, tabs, commas and quotes at the start of the
// line (a whole-line name, or a free-format text such as an output stem), or "../"
// anywhere. Other names stay in the folder, which holds no subfolder. Only the lines a
// program takes as names need this: the answers and the lines of a name file; in the data
// files a slash at the start of a line ends a read.
bool names_stay_in_folder(std::string_view text);

// Whether a line of the answers, without the blanks around it, is `name`: a program that
// asks for the name of its name file opens the file so named.
bool named_in_answers(const Container& input, std::string_view name);

}  // namespace fuzz
