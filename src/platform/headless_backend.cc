/*
 * Drives the program from a script held in memory instead of a keyboard and mouse.
 * ParseHeadlessScript turns the text into steps in script order, and the constructor moves them
 * into the queue steps_, which is consumed from the front as the program asks for input. NextEvent
 * separates polls from real waits and hands the waits to Wait, which returns events and moves the
 * virtual clock now_. Snapshots and date changes at the head of the queue are carried out by
 * TakeSnapshots just before an event is looked for. Shutdown reports the snapshots that are still
 * queued.
 */
#include "platform/headless_backend.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/graphics/png_writer.h"
#include "platform/printable_text.h"
#include "platform/program_error.h"
#include "platform/text_screen.h"
#include "platform/workspace.h"

namespace vortanx {
namespace {

// Polls or pauses in a row that find nothing before the program counts as waiting.
constexpr int kMaxIdleCalls = 10000;
// A pause shorter than this is already over (guards against rounding in end-time arithmetic).
constexpr double kTimeEpsilon = 1e-9;
// At most this many characters of a script's text are quoted in a message.
constexpr std::size_t kMostQuoted = 40;
// The byte-order mark an editor may put before the first line of a UTF-8 file.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string Lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative arguments other than EOF, and a char above 0x7F may be
  // negative, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The words are views into s, not copies, so they live only as long as the text under them. A run
// of blanks is one gap: "click  3   10" gives three words.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  for (;;) {
    s = TrimLeft(s);
    if (s.empty()) return words;
    std::size_t n = 0;
    while (n < s.size() && !IsBlank(s[n])) ++n;
    words.push_back(s.substr(0, n));
    s.remove_prefix(n);
  }
}

// Marked noreturn because callers go straight on to use what they have just checked, as ParseKey
// does with *key.
[[noreturn]] void Refuse(int line, const std::string& why) {
  throw std::invalid_argument("line " + std::to_string(line) + ": " + why);
}

// ch stays 0 for keys that carry no character; kChar, kAlt and kCtrl events are given one.
InputEvent KeyEvent(Key key, unsigned char ch = 0) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.key = key;
  e.ch = ch;
  return e;
}

// A key name (lower case) as an event; nullopt when it names no key.
std::optional<InputEvent> NamedKey(const std::string& name) {
  struct Named {
    const char* name;
    Key key;
  };
  static constexpr Named kNames[] = {
      {"enter", Key::kEnter},
      {"tab", Key::kTab},
      {"shifttab", Key::kShiftTab},
      {"shift+tab", Key::kShiftTab},
      {"esc", Key::kEscape},
      {"escape", Key::kEscape},
      {"up", Key::kUp},
      {"down", Key::kDown},
      {"left", Key::kLeft},
      {"right", Key::kRight},
      {"home", Key::kHome},
      {"end", Key::kEnd},
      {"pgup", Key::kPgUp},
      {"pageup", Key::kPgUp},
      {"pgdn", Key::kPgDn},
      {"pagedown", Key::kPgDn},
      {"backspace", Key::kBackspace},
      {"insert", Key::kInsert},
      {"delete", Key::kDelete},
      {"f1", Key::kF1},
      {"f10", Key::kF10},
  };
  for (const Named& n : kNames) {
    if (name == n.name) return KeyEvent(n.key);
  }
  if (name == "space") return KeyEvent(Key::kChar, ' ');
  // The exact length allows a single character after the plus sign. The event carries it in upper
  // case, so "Alt+u" and "Alt+U" both give kAlt with 'U'.
  if (name.size() == 5 && name.compare(0, 4, "alt+") == 0 &&
      std::isalnum(static_cast<unsigned char>(name[4]))) {
    return KeyEvent(Key::kAlt,
                    static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[4]))));
  }
  if (name.size() == 6 && name.compare(0, 5, "ctrl+") == 0 &&
      std::isalpha(static_cast<unsigned char>(name[5]))) {
    return KeyEvent(Key::kCtrl,
                    static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[5]))));
  }
  return std::nullopt;
}

// A whole word as an int; a number beyond an int is refused, never wrapped.
int ParseInt(std::string_view word, int line, const char* what) {
  int v = 0;
  // from_chars accepts neither a leading blank nor a plus sign and stops at the first character it
  // cannot use. "12x" leaves end at the x, so comparing end with the end of the word catches it; a
  // number too large for an int is reported through ec.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size())
    Refuse(line, std::string("bad ") + what + " '" + PrintableText(word, kMostQuoted) + "'");
  return v;
}

// "MM-DD-YYYY" naming a day of the calendar (02-29 only in a leap year).
bool ValidDate(std::string_view d) {
  if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
  // The digits must be checked before number() runs, because it subtracts '0' from each character
  // without looking at it.
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(d[i]))) return false;
  }
  auto number = [&](std::size_t at, std::size_t length) {
    int n = 0;
    for (std::size_t i = at; i < at + length; ++i) n = n * 10 + (d[i] - '0');
    return n;
  };
  // "02-29-2023" passes the digit test and becomes year 2023, month 2, day 29, which ok() rejects;
  // the same day in 2024 is accepted.
  const std::chrono::year_month_day date{std::chrono::year(number(6, 4)),
                                         std::chrono::month(static_cast<unsigned>(number(0, 2))),
                                         std::chrono::day(static_cast<unsigned>(number(3, 2)))};
  return date.ok();
}

// One script line: its text (leading blanks gone), its words, and the step it makes so far
// (its line number set).
struct ScriptLine {
  // text and words are views into the script, so whatever has to outlive parsing is copied into a
  // std::string of the step.
  std::string_view text;
  std::vector<std::string_view> words;
  HeadlessStep step;
};

void ParseType(ScriptLine& l, std::vector<HeadlessStep>& steps) {
  // The text is everything after "type" and one blank, verbatim.
  if (l.text.size() <= 5) Refuse(l.step.line, "'type' needs a text");
  std::string cp437;
  if (!Utf8ToCp437(l.text.substr(5), cp437)) {
    Refuse(l.step.line, "'type' text holds a character code page 437 lacks (or is not UTF-8)");
  }
  for (unsigned char c : cp437) {
    l.step.event = KeyEvent(Key::kChar, c);
    steps.push_back(l.step);
  }
}

void ParseClick(ScriptLine& l, std::vector<HeadlessStep>& steps) {
  const int line = l.step.line;
  if (l.words.size() != 3) Refuse(line, "'click' needs ROW COL");
  InputEvent e;
  e.kind = InputEvent::Kind::kClick;
  e.row = ParseInt(l.words[1], line, "row");
  e.col = ParseInt(l.words[2], line, "column");
  if (e.row < 1 || e.row > TextScreen::kRows || e.col < 1 || e.col > TextScreen::kCols) {
    Refuse(line, "click outside the 25 x 80 screen");
  }
  l.step.event = e;
  steps.push_back(l.step);
}

void ParseSnap(ScriptLine& l, std::vector<HeadlessStep>& steps) {
  // The name is cut from the text rather than from the words, so blanks inside it survive: "snap
  // main menu" gives the name "main menu".
  const std::string_view name = TrimRight(TrimLeft(l.text.substr(4)));
  if (l.words.size() < 2 || name.empty()) Refuse(l.step.line, "'snap' needs a name");
  // WriteSnapshot joins the name to snapDir_, so a separator in it would place the file in another
  // folder. Both kinds of slash are refused on every platform, which keeps scripts portable.
  if (name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..") {
    Refuse(l.step.line, "a snap name is a plain file name, without folders");
  }
  l.step.kind = HeadlessStep::Kind::kSnap;
  l.step.text = std::string(name);
  steps.push_back(l.step);
}

void ParseWait(ScriptLine& l, std::vector<HeadlessStep>& steps) {
  if (l.words.size() != 2) Refuse(l.step.line, "'wait' needs SECONDS");
  const std::string s(l.words[1]);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "2s" leaves end at the s and is refused.
  // "1e999" becomes infinity and "nan" is no number; isfinite refuses both, since either would
  // spoil the clock for good.
  if (*end != '\0' || !std::isfinite(v) || v < 0)
    Refuse(l.step.line, "bad seconds '" + PrintableText(s, kMostQuoted) + "'");
  l.step.kind = HeadlessStep::Kind::kWait;
  l.step.seconds = v;
  steps.push_back(l.step);
}

void ParseDate(ScriptLine& l, std::vector<HeadlessStep>& steps) {
  if (l.words.size() != 2 || !ValidDate(l.words[1])) {
    Refuse(l.step.line, "'date' needs MM-DD-YYYY");
  }
  l.step.kind = HeadlessStep::Kind::kDate;
  l.step.text = std::string(l.words[1]);
  steps.push_back(l.step);
}

// A line that is not a command names one key.
void ParseKey(ScriptLine& l, std::vector<HeadlessStep>& steps) {
  // Only a line of one word can be a key; "Enter Enter" is refused rather than read as one press.
  const auto key = l.words.size() == 1 ? NamedKey(Lower(l.words[0])) : std::nullopt;
  if (!key)
    Refuse(l.step.line,
           "unknown script line '" + PrintableText(TrimRight(l.text), kMostQuoted) + "'");
  l.step.event = *key;
  steps.push_back(l.step);
}

struct Command {
  const char* word;
  void (*parse)(ScriptLine&, std::vector<HeadlessStep>&);
};
// The first word of a line is lowered before it is compared, so entries here must be in lower
// case. A word that is not listed falls through to ParseKey.
constexpr Command kCommands[] = {
    {"type", ParseType}, {"click", ParseClick}, {"snap", ParseSnap},
    {"wait", ParseWait}, {"date", ParseDate},
};

}  // namespace

std::vector<HeadlessStep> ParseHeadlessScript(std::string_view script) {
  if (script.starts_with(kUtf8Bom)) script.remove_prefix(kUtf8Bom.size());
  std::vector<HeadlessStep> steps;
  int line = 0;
  std::size_t pos = 0;
  while (pos < script.size()) {
    // Counted before blank and comment lines are skipped, so messages show the line number an
    // editor shows.
    ++line;
    const std::size_t nl = script.find('\n', pos);
    std::string_view raw = script.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
    // With "Tab\nEsc" the first pass finds the newline at 3, takes "Tab" and moves pos to 4. The
    // second finds none, takes the rest and sets pos to the size, 7, which ends the loop.
    pos = nl == std::string_view::npos ? script.size() : nl + 1;
    // In a file with CR LF line ends the CR would otherwise stick to the last word, and "Enter"
    // would not be recognized.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    ScriptLine l;
    l.text = TrimLeft(raw);
    if (l.text.empty() || l.text.front() == '#') continue;
    l.step.line = line;
    l.words = Words(l.text);
    // words[0] exists: the text is not empty and does not start with a blank.
    const std::string head = Lower(l.words[0]);
    auto parse = ParseKey;
    for (const Command& c : kCommands)
      if (head == c.word) parse = c.parse;
    parse(l, steps);
  }
  return steps;
}

// The whole script is parsed here, so a bad line anywhere is reported before the program receives
// its first event.
HeadlessBackend::HeadlessBackend(std::string_view script, std::filesystem::path snapDir)
    : snapDir_(std::move(snapDir)) {
  for (HeadlessStep& s : ParseHeadlessScript(script)) steps_.push_back(std::move(s));
}

// The screens are memory already; snapshots are taken at waits.
void HeadlessBackend::Present(const Display&) {}

std::string HeadlessBackend::DateText() {
  if (!date_.empty()) return date_;
  return TodayDateText();
}

// The graphics screen takes precedence when both screens are set. With neither, the text of a
// fresh TextScreen is written, so a snap line still yields its text file, though no picture.
void HeadlessBackend::WriteSnapshot(const Display& display, const std::string& name) {
  std::string text;
  if (display.graphics) {
    text = display.graphics->Text().ToUtf8();
  } else if (display.text) {
    text = display.text->ToUtf8();
  } else {
    text = TextScreen().ToUtf8();
  }
  // A snapshot that cannot be written fails the session, not the program under test: its
  // ProgramError must not reach the program's error handler.
  try {
    std::error_code ec;
    // With ec a failure to create the folder does not throw here; the write that follows is the
    // one that has to succeed.
    std::filesystem::create_directories(snapDir_, ec);
    WriteFileAtomically(snapDir_ / (name + ".txt"), text);
  } catch (const ProgramError& e) {
    throw std::runtime_error("cannot write snapshot '" + name + "' in " + snapDir_.string() + ": " +
                             e.what());
  }
  // The picture is an extra: without it (no console font, say) the text still counts.
  try {
    if (display.graphics) {
      WritePng(*display.graphics, snapDir_ / (name + ".png"));
    } else if (display.text) {
      WritePng(*display.text, snapDir_ / (name + ".png"));
    }
  } catch (const std::exception& e) {
    if (!pictureWarned_) {
      std::cerr << "vortanx: snapshot pictures are not written: " << e.what() << "\n";
      pictureWarned_ = true;
    }
  }
}

// Stops at the first event or wait. Afterwards the queue is either empty or has one of those two
// at its head, and Wait relies on this.
void HeadlessBackend::TakeSnapshots(const Display& display) {
  while (!steps_.empty()) {
    const HeadlessStep& s = steps_.front();
    if (s.kind == HeadlessStep::Kind::kSnap) {
      // s refers to the head of the queue, so the step is removed only after its use. If the write
      // throws, the step stays queued.
      WriteSnapshot(display, s.text);
    } else if (s.kind == HeadlessStep::Kind::kDate) {
      date_ = s.text;
    } else {
      return;
    }
    steps_.pop_front();
  }
}

// A timeout of 0 is a poll, a positive one a pause of that many seconds, and a negative one a wait
// without limit.
std::optional<InputEvent> HeadlessBackend::NextEvent(const Display& display,
                                                     double timeoutSeconds) {
  if (timeoutSeconds == 0) {
    // A poll: only a key or click that is next; dates apply at once.
    while (!steps_.empty() && steps_.front().kind == HeadlessStep::Kind::kDate) {
      date_ = steps_.front().text;
      steps_.pop_front();
    }
    if (!steps_.empty() && steps_.front().kind == HeadlessStep::Kind::kEvent) {
      const InputEvent e = steps_.front().event;
      steps_.pop_front();
      idleCalls_ = 0;
      return e;
    }
    // A snapshot or wait at the head is not passed by a poll, so it counts as finding nothing. The
    // first 9999 such polls in a row return nullopt; the 10000th goes on below.
    if (++idleCalls_ < kMaxIdleCalls) return std::nullopt;
    // A program that keeps polling is waiting in effect.
    idleCalls_ = 0;
    TakeSnapshots(display);
    if (ScriptEnded()) {
      throw HeadlessScriptEnded("headless script ended while the program keeps polling for input");
    }
    // Without a limit, Wait runs through `wait` lines and snapshots until it reaches an event, or
    // throws when the script runs out.
    return Wait(display, -1);
  }
  return Wait(display, timeoutSeconds);
}

std::optional<InputEvent> HeadlessBackend::Wait(const Display& display, double timeoutSeconds) {
  const bool limited = timeoutSeconds > 0;
  double left = timeoutSeconds;
  // So short a pause leaves the script untouched: no snapshot is taken and no event used.
  if (limited && left < kTimeEpsilon) {
    now_ += left;
    return std::nullopt;
  }
  for (;;) {
    TakeSnapshots(display);
    if (ScriptEnded()) {
      if (!limited) {
        throw HeadlessScriptEnded("headless script ended while the program waits for input");
      }
      // With the script used up, the pause lasts its full virtual time. It shares idleCalls_ with
      // the polls, so a program that mixes the two without end is stopped as well.
      now_ += left;
      if (++idleCalls_ >= kMaxIdleCalls) {
        throw HeadlessScriptEnded("headless script ended while the program keeps pausing");
      }
      return std::nullopt;
    }
    idleCalls_ = 0;
    HeadlessStep& s = steps_.front();
    if (s.kind == HeadlessStep::Kind::kEvent) {
      // Copied before the pop, which destroys the step that s refers to. The clock does not move,
      // because the key ends the pause at once.
      const InputEvent e = s.event;
      steps_.pop_front();
      return e;
    }
    // A `wait` line: virtual time passes.
    if (waitLeft_ < 0) waitLeft_ = s.seconds;
    if (limited && waitLeft_ > left) {
      waitLeft_ -= left;
      now_ += left;
      return std::nullopt;
    }
    now_ += waitLeft_;
    if (limited) left -= waitLeft_;
    waitLeft_ = -1;
    steps_.pop_front();
    // When the pause and the wait end together, the pause times out here, and the key on the next
    // line is left for the next call.
    if (limited && left < kTimeEpsilon) return std::nullopt;
  }
}

void HeadlessBackend::Shutdown() {
  // Only snapshots are reported; unused keys, waits and dates are dropped silently.
  for (const HeadlessStep& s : steps_) {
    if (s.kind == HeadlessStep::Kind::kSnap) {
      std::cerr << "vortanx: headless script line " << s.line << ": snap " << s.text
                << " was not taken: the program ended before it waited again\n";
    }
  }
  // Shutdown is idempotent: warn once.
  steps_.clear();
}

}  // namespace vortanx
