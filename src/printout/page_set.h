// PageSet: the pictures of one printout, PREFIX-1.png, PREFIX-2.png, ..., replacing the pages
// of an earlier printout under the same prefix as one set.
//
// Each page is written to a temporary file beside the pages, and synced, as soon as it is
// added (the workspace's FileSet), so only one page is ever held in memory. Nothing under the
// pages' names changes until Commit: a failure before it (a full disk, a refused write) leaves
// the old set as it was. Commit puts the pages in place as one set (a rename that fails puts
// the pages already replaced back, so the old set stands whole) and then removes the old set's
// pages beyond the new count. A set keeps a record of its pages beside them (the hidden file
// ".vortanx.pages.NAME" for the prefix NAME: each page's name, size and fingerprint), put in
// place with the pages; only a page that the record of the earlier set lists, and that is still
// the file it wrote, is removed, so a plot's pictures or a user's own PREFIX-5.png under the
// prefix stay. The temporaries of a set never committed are removed when it goes.
//
// A PageSet belongs to one thread. Copying is disabled (it owns its temporaries).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workspace.h"

namespace vortanx {

class PageSet {
 public:
  // The pages PREFIX-N.png; `prefix` is a path without the "-N.png".
  explicit PageSet(std::string prefix);
  PageSet(const PageSet&) = delete;
  PageSet& operator=(const PageSet&) = delete;

  // The name of page `number` (from 1): PREFIX-number.png.
  std::string NameOf(std::size_t number) const;

  // Writes the next page's picture to a temporary file, synced. Throws ProgramError as
  // WriteFileAtomically does (61 for a full disk, 75 otherwise).
  void Add(std::string_view picture);
  std::size_t size() const { return size_; }

  // The record of the pages: ".vortanx.pages.NAME" beside them.
  std::string RecordName() const;

  struct Replaced {
    std::vector<std::string> written;  // PREFIX-1.png ... PREFIX-N.png
    std::vector<std::string> removed;  // the earlier set's pages beyond N, as its record lists them
  };
  // Puts the pages added in place of the old set (see above). Throws ProgramError as
  // WriteFileAtomically does, naming the page that could not be put in place, with the old set
  // back whole.
  // REQUIRES: not committed before.
  Replaced Commit();

 private:
  std::string prefix_;
  std::size_t size_ = 0;
  std::string record_;  // the record's lines of the pages added
  FileSet staged_;
};

}  // namespace vortanx
