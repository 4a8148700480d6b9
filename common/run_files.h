// The files of one run, stated once: what it reads and what it writes. One check covers
// every output before the first is created or replaced, and the outputs are opened from
// the same list, so none can miss the check.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/textout.h"

namespace common {

class RunFiles {
 public:
  // A file the run reads, with what it is to the run ("point file"). Trailing blanks are
  // not part of a name.
  void reads(std::string label, std::string_view name);
  // A file the run writes. `note`, when given, follows a message about it and says why
  // the name is what it is.
  void writes(std::string label, std::string_view name, std::string note = {});
  // The files name_of(1) to name_of(count), written one after another (realizations),
  // whose names differ only in the number.
  void writes_numbered(std::string label, std::function<std::string(long long)> name_of,
                       long long count);

  // Before the run creates or replaces anything, an input error naming the file (and the
  // other file of a pair) unless
  // - every output can be created or replaced: its folder is there and takes a new file, an
  //   existing file opens for writing; a link is looked at through its target, however
  //   many links lead there;
  // - no output is one of the inputs, nor the console answers when they come from a file;
  // - no two outputs are one file: one device and inode, or one final name in one folder.
  // Only regular files are held against each other: a pipe, a device or a terminal is
  // written as it is, never opened by the check, and cannot lose what another name holds.
  // Of numbered files only the first is looked at for creating (they share its folder) and
  // all at once against the console answers, whatever their count. Nothing is changed: a new
  // name is probed by creating it exclusively, and only the file the probe made is removed.
  // May be called again after more outputs are stated; it checks them all.
  void check() const;

  // Opens an output of the list (created or replaced) once the list has been checked.
  OutFile open(std::string_view name,
               OutFile::Delivery delivery = OutFile::Delivery::when_full) const;

  // Where the run is while it writes ("in period 2, step 3"; empty at its end): a file that
  // fails names it and the other open files it leaves short.
  void when_stopped(std::function<std::string()> where) { open_->where = std::move(where); }

  struct Numbered {
    std::string label;
    std::function<std::string(long long)> name_of;
    long long count = 0;
    // k when `name` is name_of(k), with the number starting at `at`; else 0.
    long long number_of(std::string_view name, std::size_t at) const;
  };

 private:
  struct File {
    std::string label;
    std::string name;
    std::string note;
  };
  bool planned(const std::string& name) const;

  std::vector<File> inputs_, outputs_;
  std::vector<Numbered> numbered_;
  mutable bool checked_ = false;  // every output stated so far has been checked
  std::shared_ptr<OpenOutputs> open_ = std::make_shared<OpenOutputs>();
};

}  // namespace common
