// HeadlessBackend: the program without a terminal — scripted keys and clicks in, screen
// snapshots out, and a virtual clock so that pauses cost no time.
//
// Script format (`vortanx --headless --script FILE`): one event or command per line.
//
//   Enter  Tab  ShiftTab  Esc  Up  Down  Left  Right  Home  End  PgUp  PgDn
//   Backspace  Insert  Delete  Space  F1  F10
//                   a key press (names in any case; Escape, PageUp, PageDown, Shift+Tab
//                   are accepted too)
//   Alt+U           Alt with a letter or digit
//   Ctrl+X          Ctrl with a letter
//   type TEXT       each character of TEXT as one key press; TEXT is the rest of the line
//                   after "type ", blanks included (UTF-8, characters of code page 437 only)
//   click ROW COL   a mouse click on the screen cell at ROW (1-25) and COL (1-80)
//   snap NAME       writes NAME.txt (the 25 screen rows as UTF-8; on the graphics screen the
//                   text printed on it) and NAME.png (a picture of the screen, when the
//                   console fonts are installed) into the snapshot folder, taken as the
//                   screen stands when the program next waits for input or pauses — so a
//                   title or an alert is caught before the key that ends it
//   wait SECONDS    virtual time passes: a pause of up to that length ends by timing out
//                   instead of by the next key (a longer pause goes on to the next line)
//   date MM-DD-YYYY the date the program sees from then on (default: today); a day the
//                   calendar has (02-29 only in a leap year)
//   # comment       comment lines and blank lines are ignored
//
// Time: the clock starts at 0 and moves only through pauses and `wait` lines. A pause with a
// key or click next in the script returns it at once (the key ends the pause); a pause with
// nothing left in the script times out at once. A poll (checking for a key without waiting)
// takes only a key or click that is next; snapshots and waits belong to the next real wait —
// unless the program keeps polling (10000 polls in a row find nothing), which counts as
// waiting. When the script has run out and the program waits for input without limit, or keeps
// polling or pausing, the session ends with HeadlessScriptEnded; it never hangs.
//
// A line that is none of the above is refused at construction with std::invalid_argument
// naming its line number (and quoting at most 40 characters of it, bytes that are not printable
// ASCII written as \xNN). A UTF-8 byte-order mark before the first line is skipped.
#pragma once

#include <deque>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace vortanx {

// The script has run out while the program still wants input: the headless session is over.
class HeadlessScriptEnded : public std::exception {
 public:
  explicit HeadlessScriptEnded(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// One parsed script line.
struct HeadlessStep {
  enum class Kind { kEvent, kSnap, kWait, kDate };
  Kind kind = Kind::kEvent;
  InputEvent event;    // kEvent
  std::string text;    // kSnap: the name; kDate: the date text
  double seconds = 0;  // kWait
  int line = 0;        // 1-based line of the script
};

// Parses a script (format above). Throws std::invalid_argument("line N: ...") for a bad line.
std::vector<HeadlessStep> ParseHeadlessScript(std::string_view script);

class HeadlessBackend : public Backend {
 public:
  // `script` is the script text; snapshots go into `snapDir` (created when first needed).
  // Throws std::invalid_argument for a bad script line.
  HeadlessBackend(std::string_view script, std::filesystem::path snapDir);

  void Present(const Display& display) override;
  // Throws HeadlessScriptEnded when the script has run out (see above), and
  // std::runtime_error when a snapshot cannot be written.
  std::optional<InputEvent> NextEvent(const Display& display, double timeoutSeconds) override;
  double Now() override { return now_; }
  std::string DateText() override;
  // Warns on standard error about `snap` lines the program never reached.
  void Shutdown() override;

  // Script lines not yet used (events, snapshots, waits), for tests.
  std::size_t StepsLeft() const { return steps_.size(); }
  void Bell() override { ++bells_; }
  // How often the bell rang, for tests.
  int Bells() const { return bells_; }

 private:
  // Takes the snapshots and date lines at the head of the script.
  void TakeSnapshots(const Display& display);
  void WriteSnapshot(const Display& display, const std::string& name);
  bool ScriptEnded() const { return steps_.empty(); }
  std::optional<InputEvent> Wait(const Display& display, double timeoutSeconds);

  std::deque<HeadlessStep> steps_;
  std::filesystem::path snapDir_;
  double now_ = 0;
  double waitLeft_ = -1;  // remaining seconds of the `wait` at the head; -1 when not started
  std::string date_;      // set by a `date` line; empty: today's date
  int idleCalls_ = 0;     // calls in a row that returned nothing
  bool pictureWarned_ = false;
  int bells_ = 0;  // told once that pictures cannot be written
};

}  // namespace vortanx
