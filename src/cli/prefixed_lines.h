// A stream buffer that puts "vortanx CMD: " before every line written through it (after a
// carriage return too, for progress lines that overwrite themselves), with each line shown as
// ShownLine shows it (cli/shown_text.h).
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <utility>

namespace vortanx::cli {

class PrefixedLines : public std::streambuf {
 public:
  PrefixedLines(std::streambuf* target, std::string prefix)
      : target_(target), prefix_(std::move(prefix)) {}

 protected:
  int overflow(int c) override;
  int sync() override;

 private:
  // Writes `text` of the current line (the prefix first), as far as the line may be shown.
  bool Put(std::string& text);
  bool Raw(const std::string& text);

  std::streambuf* target_;
  std::string prefix_;
  std::string pending_;         // the current line's text not written yet
  bool started_ = false;        // the current line's prefix is written
  std::size_t shownCount_ = 0;  // characters of the current line written
  std::size_t cut_ = 0;         // characters of the current line left out
};

}  // namespace vortanx::cli
