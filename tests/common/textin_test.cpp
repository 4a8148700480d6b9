// The free-format reader that every input file and console answer goes through: items,
// separators, null values, repeats and slashes, number forms and their rounding, whole
// lines and file names, the byte-order mark, and the messages of input errors.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/error.h"
#include "common/program.h"
#include "common/textin.h"

namespace {

using common::InputError;
using common::TextInput;

// Reads three integers, a double and a text in one read, each item starting from the
// value given, and returns what the items hold afterwards.
struct Items {
  int a = -1, b = -2, c = -3;
  double d = -4.0;
  std::string t = "keep";
};

Items read_items(const std::string& file) {
  std::istringstream in(file);
  TextInput input(in, "items.dat");
  Items v;
  input.read().item(v.a, "a").item(v.b, "b").item(v.c, "c").item(v.d, "d").text(v.t, 6, "t");
  return v;
}

struct ItemCase {
  const char* file;
  int a, b, c;
  double d;
  const char* t;
};

TEST(FreeFormatRead, ItemsAcrossSeparatorsNullsRepeatsAndSlash) {
  const std::vector<ItemCase> cases = {
      {"1 2 3 4.5 word\n", 1, 2, 3, 4.5, "word  "},
      {"1\t2,3 , 4.5,word\n", 1, 2, 3, 4.5, "word  "},
      // one read spread over three lines, a trailing comment ignored
      {"1\n2 3\n4.5 word this is a comment\n", 1, 2, 3, 4.5, "word  "},
      {"\n\n1 2 3 4.5 w\n", 1, 2, 3, 4.5, "w     "},          // blank lines are skipped
      {"1,,3 4.5 w\n", 1, -2, 3, 4.5, "w     "},             // null value keeps b
      {",2 3 4.5 w\n", -1, 2, 3, 4.5, "w     "},             // leading comma: null
      {"1, ,3,, w\n", 1, -2, 3, -4.0, "w     "},            // blanks between commas
      {"1 2 /  5 6\n", 1, 2, -3, -4.0, "keep"},              // slash ends the read
      {"3*7 1.5D-3 w\n", 7, 7, 7, 1.5e-3, "w     "},         // repeat count
      {"2* 9 2*\n", -1, -2, 9, -4.0, "keep"},                // null repeats
      {"1 2 3 -2. 'a b'\n", 1, 2, 3, -2.0, "a b   "},        // quoted text with a blank
      {"1 2 3 .5 \"it''s\"\n", 1, 2, 3, 0.5, "it''s "},      // other quote: '' is literal
      {"1 2 3 +3e+07 'it''s'\n", 1, 2, 3, 3e7, "it's  "},     // doubled quote
      {"1 2 3 1.5E-3 longer_word\n", 1, 2, 3, 1.5e-3, "longer"},  // cut to the field
      {"1 2 3 4 a/b\n", 1, 2, 3, 4.0, "a     "},             // text ends at a slash
      {"1 2 3 4 x\r\n", 1, 2, 3, 4.0, "x     "},             // CR LF line
      {"-1 +2 0 1e3 x", 1 * -1, 2, 0, 1000.0, "x     "},     // no final line end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Items v = read_items(c.file);
    EXPECT_EQ(v.a, c.a);
    EXPECT_EQ(v.b, c.b);
    EXPECT_EQ(v.c, c.c);
    EXPECT_EQ(v.d, c.d);
    EXPECT_EQ(v.t, c.t);
  }
}

TEST(FreeFormatRead, EveryReadStartsOnANewLineAndRepeatsEndWithTheRead) {
  std::istringstream in("1 2 3 rest ignored\n4*5\n6\n  \n");
  TextInput input(in, "f");
  int a = 0, b = 0, c = 0, d = 0;
  input.read().item(a, "a");
  input.read().item(b, "b").item(c, "c");
  input.read().item(d, "d");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(d, 6);  // the two unused copies of 5 are not carried into the next read
  EXPECT_EQ(input.line_number(), 3);
}

TEST(FreeFormatRead, RealsAreRoundedDirectlyIntoEachPrecision) {
  // 0.1 in single precision is not the double 0.1 rounded to float through double when
  // the decimal lies near a float midpoint; check exact conversions on chosen values.
  std::istringstream in("0.1 0.1\n16777217 16777217\n1.00000005960464477539062500001 1d0\n");
  TextInput input(in, "f");
  float f1 = 0, f2 = 0;
  double d1 = 0, d2 = 0;
  input.read().item(f1, "f").item(d1, "d");
  EXPECT_EQ(f1, 0.1f);
  EXPECT_EQ(d1, 0.1);
  input.read().item(f2, "f").item(d2, "d");
  EXPECT_EQ(f2, 16777216.0f);  // ties to even in single precision
  EXPECT_EQ(d2, 16777217.0);
  float f3 = 0;
  double d3 = 0;
  // Just above the midpoint between 1 and the next float: rounds up when converted
  // directly; a detour through double would round to the midpoint and then down to 1.
  input.read().item(f3, "f").item(d3, "d");
  EXPECT_EQ(f3, 1.00000011920928955078125f);
  EXPECT_EQ(d3, 1.0);
}

// A folder is no input file: an input error that says so, or, for a name that is asked for
// again, no file like a missing one; the reason a name does not open is told.
TEST(FreeFormatRead, OnlyFilesOpenAndTheReasonIsTold) {
  EXPECT_FALSE(TextInput::open("/no/such/file.dat").has_value());
  EXPECT_FALSE(TextInput::open("     ").has_value());
  EXPECT_FALSE(TextInput::open(".  ", common::FolderName::missing).has_value());
  const std::pair<std::function<void()>, std::string> errors[] = {
      {[] { TextInput::open_required("    "); },
       "\"\": the file cannot be opened for reading (no file name was given)"},
      {[] { TextInput::open(".  "); }, ".: the name is a folder, not a file"},
      {[] { TextInput::open_required("/"); }, "/: the name is a folder, not a file"},
  };
  for (const auto& [open, message] : errors) {
    try {
      open();
      ADD_FAILURE() << "opened: " << message;
    } catch (const InputError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  const std::pair<const char*, const char*> reasons[] = {
      {"/no/such/file.dat", "the file does not exist"},
      {".", "the name is a folder, not a file"},
      {"     ", "no file name was given"}};
  for (const auto& [name, reason] : reasons) EXPECT_EQ(TextInput::why_not_opened(name), reason);
}

TEST(FreeFormatRead, WholeLinesAreCutOrPadded) {
  std::istringstream in("model.dat   with blanks\r\nshort\n");
  TextInput input(in, "names");
  EXPECT_EQ(input.read_line(9, "model"), "model.dat");
  EXPECT_EQ(input.read_line(8, "solver"), "short   ");
  EXPECT_TRUE(input.at_end());
  EXPECT_THROW(input.read_line(8, "x"), InputError);
}

// Every line a reader gets from `text`, with its number, and the message that ends them.
std::vector<std::string> lines_read(const std::string& text) {
  std::istringstream in(text);
  TextInput input(in, "f");
  std::vector<std::string> lines;
  lines.push_back(input.at_end() ? "at end" : "not at end");
  try {
    for (;;) {
      const std::string line = input.read_line(12, "x");
      lines.push_back(std::to_string(input.line_number()) + ":" + line);
    }
  } catch (const InputError& e) {
    lines.push_back(e.message());
  }
  return lines;
}

// The byte-order mark EF BB BF at the very start of an input is skipped: the reader gets
// what it gets from the input without it. Anywhere else, and bytes that only begin like it,
// are text.
TEST(FreeFormatRead, ByteOrderMarkAtTheStartIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  for (const std::string text : {"40\n1 2\n", "", "\n", "\r\n", "x"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(lines_read(mark + text), lines_read(text));
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> kept = {
      {"\xEF\xBB", {"not at end", "1:\xEF\xBB          ", "f, line 2: unexpected end of "
                                                      "file, expected a line (x)"}},
      {"\xEF\xBBx\r\n", {"not at end", "1:\xEF\xBBx         ", "f, line 2: unexpected end "
                                                          "of file, expected a line (x)"}},
      {"\xEF\n", {"not at end", "1:\xEF           ", "f, line 2: unexpected end of file, "
                                                  "expected a line (x)"}},
      // Only one mark is skipped.
      {mark + mark + "x\n", {"not at end", "1:\xEF\xBB\xBFx        ", "f, line 2: unexpected "
                                                               "end of file, expected a line (x)"}},
      {"\n" + mark, {"not at end", "1:            ", "2:\xEF\xBB\xBF         ",
                      "f, line 3: unexpected end of file, expected a line (x)"}},
  };
  for (const auto& [text, lines] : kept) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(lines_read(text), lines);
  }

  // A free-format read and a file name read on the first line.
  std::istringstream numbers(mark + "40 points\n");
  TextInput points(numbers, "wells.dat");
  int npts = 0;
  points.read_one(npts, "number of points");
  EXPECT_EQ(npts, 40);
  std::istringstream answers(mark + "names.dat\n");
  EXPECT_EQ(TextInput(answers, "console answer").read_file_name(9, "name"), "names.dat");
}

// A control character anywhere in a file name's field is an input error naming the answer,
// with the character shown; the message is whole although the name holds a NUL. Bytes
// from 0x80 on (names in UTF-8) are names like any other.
TEST(FreeFormatRead, FileNamesHoldNoControlCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("points.dat\0\n", 12),
       "console answer, line 2: expected a file name without control characters (point file "
       "name), found \"points.dat\\x00\""},
      {"a\tb.dat\n", "console answer, line 2: expected a file name without control characters "
                     "(point file name), found \"a\\x09b.dat\""},
      {"grid\x7f.def   \n", "console answer, line 2: expected a file name without control "
                          "characters (point file name), found \"grid\\x7F.def\""},
      {"name.dat\r\r\n", "console answer, line 2: expected a file name without control "
                        "characters (point file name), found \"name.dat\\x0D\""},
  };
  for (const auto& [line, message] : cases) {
    std::istringstream in("first.dat\n" + line);
    TextInput input(in, "console answer");
    EXPECT_EQ(input.read_file_name(20, "first"), common::fit("first.dat", 20));
    try {
      input.read_file_name(20, "point file name");
      ADD_FAILURE() << "no error for " << line;
    } catch (const InputError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  std::istringstream in("h\xc3\xb6he.dat\nlong.dat\x01\n");
  TextInput input(in, "names");
  EXPECT_EQ(input.read_file_name(12, "model"), common::fit("h\xc3\xb6he.dat", 12));
  // A name is whole beyond its field, and so is the check.
  EXPECT_THROW(input.read_file_name(8, "solver"), InputError);
}

// Input text in a message: every control character is escaped, the 8-bit ones (U+0080 to
// U+009F, or a lone byte 0x80 to 0x9F) too, as terminals act on them; valid UTF-8 and other
// bytes stay as they are.
TEST(Messages, QuoteInputTextWithEveryControlEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "\"plain\""},
      {"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"\x1B[2J\x7F", "\"\\x1B[2J\\x7F\""},
      // The escape sequence introducer in UTF-8 (U+009B) and as a lone byte.
      {"\xC2\x9B" "31m\x9B" "2J12", "\"\\xC2\\x9B31m\\x9B2J12\""},
      {"\xC2\x80|\xC2\x9F|\xC2\xA0", "\"\\xC2\\x80|\\xC2\\x9F|\xC2\xA0\""},  // NBSP stays
      // Not UTF-8: a lead byte without its continuation, an overlong form, a surrogate.
      {"\xC3\x9B\xC3", "\"\xC3\x9B\xC3\""},  // valid U+00DB, then a lone lead byte
      {"\xE2\x82", "\"\xE2\\x82\""},
      {"\xC0\x9B", "\"\xC0\\x9B\""},
      {"\xED\xA0\x80", "\"\xED\xA0\\x80\""},
      {"\xFC" "ber", "\"\xFC" "ber\""},  // Latin-1 text stays
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(common::quoted(text), shown) << shown;
    // A file name is shown by the same rule, without the quotes, where a message names it
    // and where it leads the message; showing it twice changes nothing more.
    const std::string name = shown.substr(1, shown.size() - 2);
    EXPECT_EQ(common::shown_file_name(text + "  "), name);
    EXPECT_EQ(common::located(text, 3, "x"), name + ", line 3: x");
    EXPECT_EQ(common::located(common::shown_file_name(text), 0, "x"), name + ": x");
  }
}

// A file name is blank-padded to its field but never cut: a longer name is kept whole,
// without its trailing blanks, whether a whole line or a free-format text.
TEST(FreeFormatRead, FileNamesAreWholeWhateverTheirLength) {
  const std::string deep = "projects/valley/scenario_A/" + std::string(60, 'x') + "/model.dat";
  const struct {
    std::string line;
    std::size_t length;
    std::string name;
  } cases[] = {
      {"model.dat\n", 12, "model.dat   "},
      {"model.dat     \n", 9, "model.dat"},  // blanks beyond the field are none of the name
      {"model.dat  x\r\n", 12, "model.dat  x"},
      {"model.dat   comment\n", 12, "model.dat   comment"},
      {"a b" + std::string(80, 'c') + "  \r\n", 80, "a b" + std::string(80, 'c')},
      {deep + "\n", 80, deep},
      {deep + "   \n", 60, deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::istringstream in(c.line);
    EXPECT_EQ(TextInput(in, "names").read_file_name(c.length, "model"), c.name);
  }
  const std::string plain(90, 's');
  std::istringstream in("'" + deep + "  ' comment\n" + plain + ",next\nperm\n");
  TextInput input(in, "console answer");
  std::string stem;
  input.read().name(stem, 80, "stem");
  EXPECT_EQ(stem, deep);
  input.read().name(stem, 80, "stem");
  EXPECT_EQ(stem, plain);
  input.read().name(stem, 80, "stem");
  EXPECT_EQ(stem, common::fit("perm", 80));
}

// The program frame prints an input error whole, whatever bytes it holds.
TEST(ProgramFrame, PrintsTheWholeMessage) {
  std::ostringstream out, err;
  common::Console console(out);
  const int status = common::run_program("idwgrid", console, err, [] {
    throw InputError(InputError::Kind::invalid, std::string("a\0b: what", 9));
  });
  EXPECT_EQ(status, common::exit_input);
  EXPECT_EQ(err.str(), std::string("idwgrid: a\0b: what\n", 19));
}

struct ErrorCase {
  const char* file;
  const char* message;
  bool end_of_file;
};

TEST(FreeFormatRead, ErrorsNameTheFileLineAndItem) {
  const std::vector<ErrorCase> cases = {
      {"3\n1.5\n", "model.dat, line 2: expected an integer (number of rows), found \"1.5\"",
       false},
      {"3\n", "model.dat, line 2: unexpected end of file, expected an integer (number of rows)",
       true},
      {"3\nx\n", "model.dat, line 2: expected an integer (number of rows), found \"x\"", false},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.file);
    TextInput input(in, "model.dat");
    int nx = 0, ny = 0;
    input.read_one(nx, "number of columns");
    try {
      input.read_one(ny, "number of rows");
      ADD_FAILURE() << "no error for " << c.file;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.is_end_of_file(), c.end_of_file);
    }
  }
}

TEST(FreeFormatRead, MalformedRealsAndEndOfFileInsideARead) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"1.0 abc\n", "f, line 1: expected a real number (y), found \"abc\""},
      {"1.0 1e\n", "f, line 1: expected a real number (y), found \"1e\""},
      {"1.0 'open\n", "f, line 1: expected a real number (y), found \"'open\""},
      {"1.0\n\n", "f, line 3: unexpected end of file, expected a real number (y)"},
  };
  for (const auto& [file, message] : cases) {
    std::istringstream in(file);
    TextInput input(in, "f");
    double x = 0, y = 0;
    try {
      input.read().item(x, "x").item(y, "y");
      ADD_FAILURE() << "no error for " << file;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// A number written correctly that its item cannot hold says so, with the largest (or the
// smallest) value the item takes; the found text is the value as written. The limits
// themselves are read.
TEST(FreeFormatRead, NumbersBeyondTheirItemSaySo) {
  struct Case {
    char type;  // i integer, s 16-bit integer, d double, f single precision
    const char* text;
    const char* message;  // empty: read without error
  };
  const Case cases[] = {
      {'i', "99999999999", "99999999999 is beyond the range of an integer (at most 2147483647)"},
      {'i', "-2147483649", "-2147483649 is beyond the range of an integer (at least -2147483648)"},
      {'i', "+2147483647", ""},
      {'s', "40000", "40000 is beyond the range of a 16-bit integer (at most 32767)"},
      {'s', "-99999999999", "-99999999999 is beyond the range of a 16-bit integer (at least -32768)"},
      {'s', "-32768", ""},
      {'d', "1e400", "1e400 is beyond double precision (at most 1.8e308)"},
      {'d', "-1.8D308", "-1.8D308 is beyond double precision (at least -1.8e308)"},
      {'d', "1.7976931348623157e308", ""},
      {'f', "1e308", "1e308 is beyond single precision (at most 3.4e38)"},
      {'f', "2*-3.5e38", "-3.5e38 is beyond single precision (at least -3.4e38)"},
      {'f', "3.4028235e38", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(std::string(c.text) + " 7\n");
    TextInput input(in, "f");
    int i = 0;
    std::int16_t zone = 0;
    double d = 0;
    float f = 0;
    const std::string label = c.type == 'i'   ? "weighting"
                              : c.type == 's' ? "zone number"
                              : c.type == 'd' ? "observed head"
                                              : "power of the inverse distances";
    try {
      auto read = input.read();
      switch (c.type) {
        case 'i': read.item(i, label); break;
        case 's': read.item(zone, label); break;
        case 'd': read.item(d, label); break;
        default: read.item(f, label); break;
      }
      EXPECT_STREQ(c.message, "");
    } catch (const InputError& e) {
      EXPECT_EQ(e.message(), "f, line 1: " + label + ": " + c.message);
      EXPECT_EQ(e.kind(), InputError::Kind::invalid);
    }
  }
  // A real where an integer is read stays a malformed integer.
  std::istringstream in("1e400\n");
  TextInput input(in, "f");
  int n = 0;
  try {
    input.read_one(n, "weighting");
    ADD_FAILURE();
  } catch (const InputError& e) {
    EXPECT_EQ(e.message(), "f, line 1: expected an integer (weighting), found \"1e400\"");
  }
}

// A real that is no number: strtod and strtof would take each of these words, but the
// programs compute with what they read and must never read a value that is not finite.
// The found text is the value as written (after a repeat count, the value repeated).
TEST(FreeFormatRead, RealsThatAreNoNumberAreInputErrors) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"nan", "nan"},         {"NaN", "NaN"},           {"-nan", "-nan"},
      {"+NAN", "+NAN"},       {"inf", "inf"},           {"-Inf", "-Inf"},
      {"+INF", "+INF"},       {"infinity", "infinity"}, {"-Infinity", "-Infinity"},
      {"+INFINITY", "+INFINITY"},
      {"nan(1)", "nan(1)"},   {"0x1p3", "0x1p3"},       // further forms strtod takes
      {"2*nan", "nan"},       {"1.5 , Inf", "Inf"},
  };
  for (const auto& [text, found] : cases) {
    const std::string line = std::string(text) + " 7\n";
    const std::string message =
        std::string("f, line 1: expected a real number (z), found \"") + found + "\"";
    EXPECT_FALSE(common::parse_double(found).has_value()) << found;
    EXPECT_FALSE(common::parse_float(found).has_value()) << found;
    // Two items of each precision: the second is the word where the first is a number.
    const auto refused = [&](auto z) {
      std::istringstream in(line);
      TextInput input(in, "f");
      auto w = z;
      try {
        input.read().item(z, "z").item(w, "z");
        ADD_FAILURE() << "no error for " << text;
      } catch (const InputError& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(e.kind(), InputError::Kind::malformed);
      }
    };
    refused(4.0);
    refused(4.0f);
  }
  // As a text (an observation name, say) the word is read as it stands.
  std::istringstream in("NaN 1.5\n");
  TextInput input(in, "f");
  std::string name;
  double x = 0;
  input.read().text(name, 10, "name").item(x, "x");
  EXPECT_EQ(name, "NaN       ");
  EXPECT_EQ(x, 1.5);
}

TEST(FreeFormatRead, NumberForms) {
  const std::vector<std::pair<const char*, double>> reals = {
      {"1", 1.0},       {"-2.", -2.0},      {".5", 0.5},        {"1.5E-3", 1.5e-3},
      {"1.5d-3", 1.5e-3}, {"+3e+07", 3e7},  {"1E400", -1},      {"e5", -1},
      {".", -1},        {"1.5.2", -1},      {"1e-400", 0.0},
  };
  for (const auto& [text, value] : reals) {
    auto parsed = common::parse_double(text);
    if (value == -1) {
      EXPECT_FALSE(parsed.has_value()) << text;
    } else {
      ASSERT_TRUE(parsed.has_value()) << text;
      EXPECT_EQ(*parsed, value) << text;
    }
  }
  EXPECT_FALSE(common::parse_int("1e3").has_value());
  EXPECT_FALSE(common::parse_int("+").has_value());
  EXPECT_EQ(common::parse_int("-2147483648"), -2147483647 - 1);
  EXPECT_FALSE(common::parse_int("2147483648").has_value());
}

}  // namespace
