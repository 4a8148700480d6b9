// Line-oriented free-format input, shared by every input file and every console answer.
//
// Every read starts at the beginning of the next line, takes as many lines as it needs and
// ignores the rest of its last line. Values are separated by blanks, tabs or one comma;
// two commas in a row (or a comma at the start of a read) give a null value, which leaves
// the item unchanged, and a slash ends the read with the remaining items unchanged.
// "r*v" stands for r copies of v and "r*" for r null values. A UTF-8 byte-order mark at the
// very start of the input, as some editors write it, is no part of the first line.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace common {

class ListRead;

// What opening does with a name that is a folder.
enum class FolderName {
  error,    // an input error: no file of that name will ever open
  missing,  // no file opens, as for a missing one (a name that is asked for again)
};

class TextInput {
 public:
  // Reads from a stream owned elsewhere (standard input), reporting errors against `name`.
  TextInput(std::istream& in, std::string name);

  // Opens a file for reading; nullopt when it cannot be opened. `name` is the file name
  // as given; trailing blanks are not part of the name. A name that is a folder is an
  // input error, or nullopt with FolderName::missing.
  static std::optional<TextInput> open(std::string_view name,
                                       FolderName folder = FolderName::error);

  // Opens a file that must exist: an input error otherwise.
  static TextInput open_required(std::string_view name);

  // Why open() gives nullopt for this name: "the file does not exist" and the like.
  static std::string why_not_opened(std::string_view name);

  TextInput(TextInput&&) noexcept;
  TextInput& operator=(TextInput&&) noexcept;
  ~TextInput();

  // Starts a new free-format read at the next line.
  ListRead read();

  // Reads one value alone on its line (the rest of the line is ignored).
  template <class T>
  void read_one(T& value, std::string_view label);

  // Reads the next line whole, cut or blank-padded to `length` characters.
  std::string read_line(std::size_t length, std::string_view label);
  // The next line as a file name (name_field): whole, however long, and holding no control
  // character (check_file_name).
  std::string read_file_name(std::size_t length, std::string_view label);

  // True when no further line can be read.
  bool at_end();

  const std::string& name() const { return name_; }
  int line_number() const { return line_no_; }

 private:
  friend class ListRead;
  bool fetch_line();
  void skip_mark();
  [[noreturn]] void fail_end_of_file(std::string_view expected, std::string_view label) const;

  std::unique_ptr<std::istream> owned_;
  std::istream* in_;
  std::string name_;
  std::string line_;
  int line_no_ = 0;
  bool mark_checked_ = false;
  std::string first_bytes_;  // bytes that began like the mark, but were none: line 1's start
};

// One free-format read. Obtained from TextInput::read(); items are taken in order.
class ListRead {
 public:
  explicit ListRead(TextInput& in) : in_(in) {}

  ListRead& item(int& value, std::string_view label);
  ListRead& item(std::int16_t& value, std::string_view label);
  ListRead& item(double& value, std::string_view label);
  ListRead& item(float& value, std::string_view label);
  // A text item, quoted or ending at the first blank, comma or slash; stored cut or
  // blank-padded to `length` characters.
  ListRead& text(std::string& value, std::size_t length, std::string_view label);
  // A text item that names a file: stored whole, however long (name_field).
  ListRead& name(std::string& value, std::size_t length, std::string_view label);
  // A text item stored whole, however long.
  ListRead& text(std::string& value, std::string_view label);

  // True once a slash has ended the read.
  bool ended_by_slash() const { return slash_; }

 private:
  // Next value token for an item; nullopt for a null value or after a slash.
  std::optional<std::string> next_value(std::string_view expected, std::string_view label);
  std::string scan_token(std::string_view expected, std::string_view label);
  bool skip_blanks(std::string_view expected, std::string_view label, bool may_fetch);
  [[noreturn]] void fail(std::string_view expected, std::string_view label,
                         std::string_view found) const;
  // A number written correctly that the item cannot hold: "<label>: <found> is beyond
  // <range> (at most <largest>)", or "(at least <smallest>)" for a negative one.
  [[noreturn]] void fail_beyond(std::string_view label, std::string_view found,
                                std::string_view range, std::string_view smallest,
                                std::string_view largest) const;

  TextInput& in_;
  bool started_ = false;
  bool need_separator_ = false;
  bool slash_ = false;
  bool last_quoted_ = false;
  std::size_t pos_ = 0;
  int repeat_left_ = 0;
  std::optional<std::string> repeat_value_;
};

template <class T>
void TextInput::read_one(T& value, std::string_view label) {
  read().item(value, label);
}

// Parsers shared with other readers; nullopt when the text is not of that form. A real is
// always finite: nan, inf and infinity are no reals, nor is a number beyond the type.
std::optional<int> parse_int(std::string_view text);
std::optional<double> parse_double(std::string_view text);
std::optional<float> parse_float(std::string_view text);

// A text cut or blank-padded to a field length.
std::string fit(std::string_view text, std::size_t length);

// A file name held in a field of `length` characters: without its trailing blanks and
// blank-padded to the field, but never cut; a longer name is kept whole, so that the file
// opened, and the names derived from it, are the ones the user gave.
std::string name_field(std::string_view name, std::size_t length);

// A blank-padded field without its trailing blanks (the name a file is opened with).
std::string trim_right(std::string_view field);

// A file name field as messages show it: without its trailing blanks, "" when blank, its
// control characters as \xNN.
std::string shown_file_name(std::string_view field);

// A text of the input as messages show it: in double quotes, control characters as \xNN.
std::string quoted(std::string_view text);
// The same without the quotes. Showing a text twice this way changes nothing more.
std::string escaped(std::string_view text);

// A file name read from `source` at `line` must hold no control character (a byte below
// 0x20, tab included, or 0x7F): the file system takes a name only up to a NUL, and the
// others make names that cannot be typed or shown. An input error naming the answer
// otherwise.
void check_file_name(std::string_view name, const std::string& source, int line,
                     std::string_view label);

// A value just read from `in` that must meet a rule: an input error "<label> must be <rule>,
// found <value>" on its line otherwise.
void check_value(const TextInput& in, bool meets_rule, double value, std::string_view label,
                 std::string_view rule);

}  // namespace common
