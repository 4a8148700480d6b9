/*
 * Tests of common::Console. They cover the exact bytes of panel calls, the meaning of a record's
 * first character as carriage control, cursor positioning, prompt line endings, the pause of
 * warnings, and deferred flushing. Each test compares the bytes written to a string stream with
 * the expected bytes.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/console.h"

namespace {

using common::Console;

TEST(ConsoleRecords, PanelSequenceBytes) {
  std::ostringstream out;
  {
    Console console(out);
    common::cls(console);
    // frame keeps only the first 41 characters of the title and places it at row 2, column 20,
    // which is written as 2;19.
    common::frame(console, " PRECONDITIONED CONJUGATE-GRADIENT METHOD and more beyond 41");
    common::locate(console, 22, 30);
    console.free("CALCULATING! ");
    // A free record of a float starts a new line and shows eight decimals.
    console.free(1.5f);
    // A leading "+" makes the record a carriage return and overprints the open line. Destroying
    // the console then ends that line with "\n".
    console.record("+abc");
  }  // the console ends its open line
  EXPECT_EQ(out.str(),
            "\x1b[2J\r\x1b[H"
            "\r\x1b[2;19H PRECONDITIONED CONJUGATE-GRADIENT METHOD"
            "\r\x1b[22;29H CALCULATING! "
            "\n1.50000000"
            "\rabc\n");
}

TEST(ConsoleRecords, CarriageControl) {
  std::ostringstream out;
  Console console(out);
  // The leading blank is plain carriage control. "0" adds an empty line before its text, "1" gives
  // a form feed, "+" overprints, and an empty record ends the line and writes an empty one.
  console.record(" first");
  console.record("0after an empty line");
  console.record("1new page");
  console.record("+over");
  console.record("");
  console.finish();
  EXPECT_EQ(out.str(), "first\n\nafter an empty line\n\fnew page\rover\n\n");
}

TEST(ConsoleRecords, LocateWritesRowAndColumnMinusOne) {
  const std::pair<std::pair<int, int>, const char*> cases[] = {
      {{2, 20}, "\x1b[2;19H"}, {{10, 18}, "\x1b[10;17H"}, {{9, 5}, "\x1b[9;4H"},
      {{10, 10}, "\x1b[10;9H"}, {{9, 11}, "\x1b[9;10H"},
  };
  // At the start of a stream, a positioning writes its escape sequence with no carriage return in
  // front.
  for (const auto& [pos, seq] : cases) {
    std::ostringstream out;
    Console console(out);
    common::locate(console, pos.first, pos.second);
    EXPECT_EQ(out.str(), seq);
  }
  // Two positionings in a row land at the same place. The second is itself a record after
  // a positioning record, so its control character is shown as well.
  std::ostringstream out;
  Console console(out);
  common::locate(console, 12, 18);
  common::locate(console, 12, 18);
  console.record("xy");
  EXPECT_EQ(out.str(), "\x1b[12;17H+\x1b[12;17Hxy");
}

TEST(ConsoleRecords, PromptAnsweredFromATerminalStartsAFreshLine) {
  std::ostringstream piped, terminal;
  for (auto* out : {&piped, &terminal}) {
    // The second argument is true only for the stream treated as a terminal. There the user's
    // Enter ends the prompt line, so the console writes no newline of its own.
    Console console(*out, out == &terminal);
    console.free("Enter the name of the name-file: ");
    console.answer_read();
    console.free("next");
  }
  EXPECT_EQ(piped.str(), "Enter the name of the name-file: \nnext\n");
  EXPECT_EQ(terminal.str(), "Enter the name of the name-file: next\n");
}

TEST(Pause, WritesTextAndWaitsOnlyWhenInteractive) {
  std::ostringstream err;
  std::istringstream in("answer\nrest\n");
  // When not interactive, pause writes the text and the Enter prompt but reads nothing from in.
  common::pause("Singular Matrix", err, in, false);
  EXPECT_EQ(err.str(), "Singular Matrix\nPress Enter to Continue.\n");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "answer");  // nothing was consumed
  // When interactive, pause consumes the waiting line "rest", so the next getline hits end of
  // file.
  common::pause("", err, in, true);
  std::getline(in, line);
  EXPECT_TRUE(in.eof());  // one line was awaited
}

// Counts how often the console flushes its stream.
class CountingBuffer : public std::stringbuf {
 public:
  int syncs = 0;

 protected:
  int sync() override {
    ++syncs;
    return std::stringbuf::sync();
  }
};

// Both consoles must write the same bytes. The default console syncs at least once for each of the
// 200 records, while the hour-long interval leaves only the explicit flush and the final one.
TEST(ConsoleRecords, FlushIntervalKeepsBytesAndDefersFlushes) {
  auto write_panel = [](Console& console) {
    for (int k = 0; k < 100; ++k) {
      common::locate(console, 10, 18);
      console.record("  INNER ITERATION");
    }
  };
  CountingBuffer every_record, throttled;
  std::ostream out_every(&every_record), out_throttled(&throttled);
  {
    Console console(out_every);
    write_panel(console);
  }
  {
    Console console(out_throttled);
    console.set_flush_interval(std::chrono::hours(1));
    console.flush();
    write_panel(console);
    EXPECT_EQ(throttled.syncs, 1);
  }  // finish() flushes what is pending
  EXPECT_EQ(throttled.str(), every_record.str());
  EXPECT_EQ(throttled.syncs, 2);
  EXPECT_GE(every_record.syncs, 200);
}

}  // namespace
