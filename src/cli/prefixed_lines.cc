/*
 * Gathers each line's text in pending_ and passes it to the target at a line end, at a flush or
 * once 4096 bytes wait. No put area is set, so each character goes through overflow. Put adds the
 * prefix, escapes the text and keeps count of the cut; Raw does the writing.
 */
#include "cli/prefixed_lines.h"

#include <algorithm>

#include "cli/shown_text.h"

namespace vortanx::cli {

int PrefixedLines::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  if (c == '\n' || c == '\r') {
    if (!Put(pending_) || (cut_ > 0 && !Raw(CutNote(cut_)))) return traits_type::eof();
    pending_.clear();
    started_ = false;
    shownCount_ = cut_ = 0;
    return target_->sputc(static_cast<char>(c));
  }
  pending_ += static_cast<char>(c);
  if (pending_.size() >= 4096 && !Put(pending_)) return traits_type::eof();
  return c;
}

int PrefixedLines::sync() {
  if (!Put(pending_)) return -1;
  return target_->pubsync();
}

bool PrefixedLines::Put(std::string& text) {
  if (text.empty()) return true;
  if (!started_ && !Raw(prefix_)) return false;
  started_ = true;
  const std::string shown = Shown(text);
  text.clear();
  // With 250 characters shown and 100 more to come, room is 50: 50 are written and cut_ grows by
  // 50.
  const std::size_t room = kMostShown - std::min(kMostShown, shownCount_);
  const std::size_t now = std::min(room, shown.size());
  shownCount_ += now;
  cut_ += shown.size() - now;
  return Raw(shown.substr(0, now));
}

bool PrefixedLines::Raw(const std::string& text) {
  return target_->sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
         static_cast<std::streamsize>(text.size());
}

}  // namespace vortanx::cli
