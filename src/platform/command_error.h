// The two ways a command of the command line ends badly, as the library layers throw them.
// what() is the one line that says why; the program puts "vortanx CMD: " before it.
//
// UsageError: the words the command was given cannot be taken (an option's value, a name, a
// combination of options); said with the command's usage, exit status 2.
// CommandFailure: the command could not do its work (a file missing or damaged, a write
// refused, no result); exit status 1. Any other error a command throws is a failure too.
#pragma once

#include <stdexcept>

namespace vortanx {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CommandFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vortanx
