#include "platform/terminal/terminal_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/graphics/terminal_image.h"
#include "platform/terminal/curses_include.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_colors.h"
#include "platform/terminal/terminfo_entry.h"
#include "platform/text_screen.h"

namespace vortanx {
namespace {

constexpr int kRows = TextScreen::kRows;
constexpr int kCols = TextScreen::kCols;
// How long the rest of an escape sequence may take to arrive after its Escape.
constexpr int kEscapeDelayMs = 25;
// How long the terminal may take to answer the graphics queries.
constexpr int kQueryTimeoutMs = 400;
// How often the size is looked at while the small-terminal notice shows, and how often a wait
// wakes to see whether the program came back from Ctrl+Z.
constexpr int kNoticeCheckMs = 250;
constexpr int kWakeMs = 250;

bool TermStartsWith(const char* prefix) {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, prefix, std::strlen(prefix)) == 0;
}

// True when the program runs in a tmux pane: tmux sets TMUX for the pane's processes, and
// TERM to a tmux entry (also over ssh, where TMUX does not reach).
bool InsideTmuxSession() {
  const char* tmux = std::getenv("TMUX");
  return (tmux != nullptr && *tmux != '\0') || TermStartsWith("tmux");
}

// True inside tmux or GNU screen, which both show an APC string (the kitty query) as a title.
bool InsideMultiplexer() { return InsideTmuxSession() || TermStartsWith("screen"); }

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";
// Meta sends Escape (xterm's mode 1036), so that Alt+letter arrives as Escape and the letter
// rather than as the letter with its eighth bit set; the terminal's own setting is saved first
// (XTSAVE) and restored at the end (XTRESTORE).
constexpr const char* kMetaOn = "\x1b[?1036s\x1b[?1036h";
constexpr const char* kMetaRestore = "\x1b[?1036r";
// mlterm draws the box-drawing characters from its font, whose thin anti-aliased lines do not
// meet at the corners: it is asked to draw them as its own DEC special graphics lines (a
// setting of its own, OSC 5379), and given its default back at the end.
constexpr const char* kMltermBoxDrawingOn = "\x1b]5379;box_drawing_font=decsp\x07";
constexpr const char* kMltermBoxDrawingOff = "\x1b]5379;box_drawing_font=noconv\x07";

// True in mlterm, which sets MLTERM (its version) for the programs it runs.
bool InsideMlterm() {
  const char* mlterm = std::getenv("MLTERM");
  const char* term = std::getenv("TERM");
  return (mlterm != nullptr && *mlterm != '\0') ||
         (term != nullptr && std::strncmp(term, "mlterm", 6) == 0);
}
// Sixel display mode (DECSDM) set: an image starts at the top-left and never scrolls; reset:
// an image starts at the cursor.
constexpr const char* kSixelScrollingOff = "\x1b[?80h";
constexpr const char* kSixelScrollingOn = "\x1b[?80l";

// The questions to the terminal, each answered with a reply that key_decoder.h picks out:
// the kitty graphics query, the text area's and a cell's size in pixels (XTWINOPS 14 and 16),
// the sixel display mode (DECRQM 80) and the largest sixel image (XTSMGRAPHICS). Every
// question is followed by the primary device attributes (DA1), which every terminal answers
// (listing sixel support), so its reply ends the waiting.
constexpr const char* kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr const char* kSizeQueries = "\x1b[14t\x1b[16t";
constexpr const char* kSixelModeQuery = "\x1b[?80$p";
constexpr const char* kImageSizeQuery = "\x1b[?2;1;0S";
constexpr const char* kDeviceAttributesQuery = "\x1b[c";

// ---- Restoring the terminal from anywhere, signal handlers included -----------------------
//
// Everything a signal handler needs is prepared beforehand in plain static memory: the bytes
// that undo the program's terminal modes and the terminal settings found at start. The
// handlers then use only write(), tcsetattr(), sigaction() and raise(), which are
// async-signal-safe.

constexpr int kTerminateSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

volatile sig_atomic_t gRestorePending = 0;  // 1 while the terminal is taken over
char gRestoreBytes[1024];
std::size_t gRestoreLength = 0;
struct termios gSavedTermios;
bool gHaveTermios = false;
struct sigaction gOldActions[65];
alignas(16) char gAltStack[1 << 16];

void WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more can be done
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

void WriteAll(int fd, std::string_view s) { WriteAll(fd, s.data(), s.size()); }

// Async-signal-safe: the prepared bytes and the terminal settings found at start.
void RestoreTerminalRaw() {
  if (!gRestorePending) return;
  gRestorePending = 0;
  WriteAll(STDOUT_FILENO, gRestoreBytes, gRestoreLength);
  if (gHaveTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

extern "C" void OnTerminateSignal(int sig) {
  RestoreTerminalRaw();
  ::_exit(128 + sig);
}

extern "C" void OnCrashSignal(int sig, siginfo_t* info, void*) {
  RestoreTerminalRaw();
  // Hand the signal to its earlier action (by default a core dump): a fault raised by the
  // kernel happens again when this handler returns; a sent signal is sent again.
  ::sigaction(sig, &gOldActions[sig], nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

// Ctrl+Z: ncurses suspends and resumes the screen (its own handler); the mouse reports, the
// meta mode and the sixel display mode that were switched on here are given back around the
// stop and switched on again after it. The screen is drawn again after it (gResumed).
struct sigaction gOldStopAction;
char gStopBytes[256];  // mouse reports off, meta and sixel display mode as they were
std::size_t gStopLength = 0;
char gResumeBytes[256];  // mouse reports, keypad mode, meta sends Escape and sixel mode again
std::size_t gResumeLength = 0;
bool gStopWrapped = false;
volatile sig_atomic_t gResumed = 0;

extern "C" void OnStopSignal(int sig) {
  const int savedErrno = errno;
  WriteAll(STDOUT_FILENO, gStopBytes, gStopLength);
  gOldStopAction.sa_handler(sig);
  WriteAll(STDOUT_FILENO, gResumeBytes, gResumeLength);
  gResumed = 1;
  errno = savedErrno;
}

void InstallSignalHandlers() {
  {
    struct sigaction current {};
    ::sigaction(SIGTSTP, nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler != SIG_DFL &&
        current.sa_handler != SIG_IGN) {
      gOldStopAction = current;
      struct sigaction sa = current;
      sa.sa_handler = OnStopSignal;
      ::sigaction(SIGTSTP, &sa, nullptr);
      gStopWrapped = true;
    }
  }
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours{};
    ours.ss_sp = gAltStack;
    ours.ss_size = sizeof gAltStack;
    ::sigaltstack(&ours, nullptr);  // so that a stack overflow still reaches the handler
  }
  for (int sig : kTerminateSignals) {
    struct sigaction sa {};
    sa.sa_handler = OnTerminateSignal;
    sigfillset(&sa.sa_mask);
    ::sigaction(sig, &sa, &gOldActions[sig]);
  }
  for (int sig : kCrashSignals) {
    struct sigaction sa {};
    sa.sa_sigaction = OnCrashSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&sa.sa_mask);
    ::sigaction(sig, &sa, &gOldActions[sig]);
  }
}

void RemoveSignalHandlers() {
  if (gStopWrapped) {
    ::sigaction(SIGTSTP, &gOldStopAction, nullptr);
    gStopWrapped = false;
  }
  for (int sig : kTerminateSignals) ::sigaction(sig, &gOldActions[sig], nullptr);
  for (int sig : kCrashSignals) ::sigaction(sig, &gOldActions[sig], nullptr);
}

// Prepares the restoring, stopping and resuming bytes (with signals blocked, so a handler
// never sees half of them).
void SetSignalBytes(const std::string& restore, const std::string& stop,
                    const std::string& resume) {
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  gRestoreLength = std::min(restore.size(), sizeof gRestoreBytes);
  std::memcpy(gRestoreBytes, restore.data(), gRestoreLength);
  gStopLength = std::min(stop.size(), sizeof gStopBytes);
  std::memcpy(gStopBytes, stop.data(), gStopLength);
  gResumeLength = std::min(resume.size(), sizeof gResumeBytes);
  std::memcpy(gResumeBytes, resume.data(), gResumeLength);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

std::string TerminfoString(const char* cap) {
  const char* s = ::tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// The character shown for a CP437 code: its Unicode form when the terminal's locale can show
// it in one column, else an ASCII stand-in.
wchar_t GlyphFor(unsigned char code) {
  const char32_t cp = Cp437ToUnicode(code);
  if (::wcwidth(static_cast<wchar_t>(cp)) == 1) return static_cast<wchar_t>(cp);
  if (code == 0xB3 || code == 0xBA) return L'|';
  if (code == 0xC4 || code == 0xCD) return L'-';
  if (code >= 0xB4 && code <= 0xDA) return L'+';
  if ((code >= 0xB0 && code <= 0xB2) || (code >= 0xDB && code <= 0xDF)) return L'#';
  return L'?';
}

bool LocaleIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

// The terminal's name and version (XTVERSION) and its colours (XTGETTCAP "colors").
constexpr const char* kColourQueries = "\x1b[>0q\x1bP+q636F6C6F7273\x1b\\";

// What TERM's terminfo entry and COLORTERM say of the colours.
ColourFacts EntryColourFacts() {
  ColourFacts f;
  if (const char* term = std::getenv("TERM")) f.term = term;
  if (const char* colorTerm = std::getenv("COLORTERM")) f.colorTerm = colorTerm;
  const TerminfoColours entry = LookUpTerminfo(nullptr);
  f.entryColours = entry.colours;
  f.entryDirect = entry.direct;
  return f;
}

// Sends `queries` and the DA1 query, then reads the replies until the DA1 reply or a timeout:
// `read(ms, got)` appends to `got` the input that comes within `ms` milliseconds, if any. Keys
// typed meanwhile come back in `rest`.
QueryReplies AskTerminal(const std::string& queries,
                         const std::function<void(int, std::vector<RawInput>&)>& read) {
  WriteAll(STDOUT_FILENO, queries + kDeviceAttributesQuery);
  std::vector<RawInput> got;
  QueryReplies replies;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    const std::size_t before = got.size();
    read(static_cast<int>(left), got);
    if (got.size() == before) continue;
    replies = SplitQueryReplies(got);
    if (replies.deviceAttributesSeen) break;
  }
  return replies;
}

// Asks the terminal before ncurses has it, with echo and line editing off.
QueryReplies AskBeforeCurses(const std::string& queries) {
  struct termios raw = gSavedTermios;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const QueryReplies replies = AskTerminal(queries, [](int ms, std::vector<RawInput>& got) {
    struct pollfd p {
      STDIN_FILENO, POLLIN, 0
    };
    if (::poll(&p, 1, ms) <= 0) return;
    unsigned char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) got.push_back(RawInput{false, buf[i]});
  });
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
  return replies;
}

}  // namespace

struct TerminalBackend::State {
  SCREEN* screen = nullptr;
  bool active = false;
  ColourDepth depth = ColourDepth::kNone;
  std::array<short, 256> pairOf{};  // (fg * 16 + bg) -> colour pair; 0 not yet made
  short nextPair = 1;
  std::array<wchar_t, 256> glyph{};
  std::vector<RawInput> pending;  // read but not yet decoded

  // What the terminal shows now.
  bool drawnOnce = false;
  bool redrawAll = true;  // the next showing draws everything (resize, mode change)
  bool showingNotice = false;
  bool growAsked = false;  // a too small terminal was asked to grow
  std::uint64_t textVersion = 0;
  int cursorRow = -1, cursorCol = -1;
  bool cursorVisible = false;
  int cursorState = -1;  // the last curs_set value
  // The terminal's size and the top-left cell of the 80x25 text screen, centred in it.
  int termRows = kRows, termCols = kCols;
  int rowOffset = 0, colOffset = 0;

  bool inGraphics = false;
  bool graphicsDue = false;  // the graphics screen is to be sent when the program next waits
  std::uint64_t graphicsVersion = 0;
  bool protocolChosen = false;
  GraphicsProtocol protocol = GraphicsProtocol::kCells;
  TerminalGeometry geometry;
  bool geometryStale = true;  // asked again after a resize, before the next image
  // The sixel display mode (DECSDM) as found (true: set) and as it is now; every image sets it
  // as its layout needs, and the mode found is given back at the end and on Ctrl+Z.
  bool sixelModeFoundSet = false;
  bool mlterm = false;               // the box-drawing mode of mlterm was set (and is given back)
  std::optional<bool> sixelModeSet;  // nullopt: not known
  bool sixelModeChanged = false;
  bool resizedWhileAsking = false;
  std::vector<CellGlyph> cells;

  void SetCursor(int visibility) {
    if (cursorState != visibility) {
      ::curs_set(visibility);
      cursorState = visibility;
    }
  }

  attr_t AttrsAndPair(int fg, int bg, short& pair) {
    const TerminalColours t = MapPcColours(fg, bg, depth);
    attr_t attrs = A_NORMAL;
    if (t.bold) attrs |= A_BOLD;
    if (t.reverse) attrs |= A_REVERSE;
    pair = 0;
    if (depth != ColourDepth::kNone) {
      const int key = (fg & 15) * 16 + (bg & 15);
      if (pairOf[key] == 0 && nextPair < COLOR_PAIRS && nextPair < 32767) {
        ::init_extended_pair(nextPair, t.fg, t.bg);
        pairOf[key] = nextPair++;
      }
      pair = pairOf[key];
    }
    return attrs;
  }

  void PutCell(int row, int col, wchar_t ch, int fg, int bg) {
    short pair = 0;
    const attr_t attrs = AttrsAndPair(fg, bg, pair);
    const wchar_t text[2] = {ch, L'\0'};
    cchar_t cc;
    ::setcchar(&cc, text, attrs, pair, nullptr);
    ::mvwadd_wch(stdscr, row, col, &cc);
  }

  bool TooSmall() const { return ::getmaxy(stdscr) < kRows || ::getmaxx(stdscr) < kCols; }

  void Layout() {
    termRows = ::getmaxy(stdscr);
    termCols = ::getmaxx(stdscr);
    rowOffset = std::max(0, (termRows - kRows) / 2);
    colOffset = std::max(0, (termCols - kCols) / 2);
  }

  void ShowNotice() {
    showingNotice = true;
    if (inGraphics) {
      if (protocol == GraphicsProtocol::kKitty) WriteAll(STDOUT_FILENO, KittyDeleteImage());
      graphicsDue = true;
    }
    ::wattrset(stdscr, A_NORMAL);
    ::werase(stdscr);
    const int rows = ::getmaxy(stdscr), cols = ::getmaxx(stdscr);
    const std::vector<std::string> lines =
        SmallTerminalNotice(cols, rows, LargeTerminalCommand(std::getenv("TERM")));
    const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < rows; ++i) {
      const int left = std::max(0, (cols - static_cast<int>(lines[i].size())) / 2);
      ::mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(),
                   std::min(cols - left, static_cast<int>(lines[i].size())));
    }
    SetCursor(0);
    ::clearok(stdscr, TRUE);
    ::wrefresh(stdscr);
  }

  void DrawText(const TextScreen& text) {
    const bool cellsChanged = redrawAll || !drawnOnce || text.Version() != textVersion;
    const bool cursorChanged =
        text.CursorVisible() != cursorVisible || text.Row() != cursorRow || text.Col() != cursorCol;
    if (!cellsChanged && !cursorChanged) return;
    if (redrawAll) {
      ::wattrset(stdscr, A_NORMAL);
      ::werase(stdscr);
    }
    if (cellsChanged) {
      for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
          const Cell& cell = text.At(r, c);
          PutCell(rowOffset + r - 1, colOffset + c - 1, glyph[cell.ch], cell.fg, cell.bg);
        }
      }
    }
    textVersion = text.Version();
    cursorVisible = text.CursorVisible();
    cursorRow = text.Row();
    cursorCol = text.Col();
    ::wmove(stdscr, rowOffset + cursorRow - 1, colOffset + cursorCol - 1);
    SetCursor(cursorVisible ? 1 : 0);
    if (redrawAll) ::clearok(stdscr, TRUE);
    ::wrefresh(stdscr);
    redrawAll = false;
    drawnOnce = true;
  }

  // Asks the terminal through ncurses; keys typed meanwhile are kept for decoding.
  QueryReplies Ask(const std::string& queries) {
    ::wrefresh(stdscr);
    QueryReplies replies = AskTerminal(queries, [this](int ms, std::vector<RawInput>& got) {
      ::wtimeout(stdscr, ms);
      wint_t ch = 0;
      const int rc = ::wget_wch(stdscr, &ch);
      if (rc == ERR) return;
      if (rc == KEY_CODE_YES && ch == KEY_RESIZE) {
        resizedWhileAsking = true;
        return;
      }
      got.push_back(RawInput{rc == KEY_CODE_YES, static_cast<char32_t>(ch)});
    });
    pending.insert(pending.end(), replies.rest.begin(), replies.rest.end());
    return replies;
  }

  // The window's pixel size from the kernel's window-size record, where the terminal fills it
  // in (xterm, mlterm and most sixel terminals do); false when it does not.
  bool WindowSizeFromKernel() {
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_xpixel == 0 || ws.ws_ypixel == 0 ||
        ws.ws_col == 0 || ws.ws_row == 0)
      return false;
    geometry.windowWidth = ws.ws_xpixel;
    geometry.windowHeight = ws.ws_ypixel;
    // The record may count the terminal's inner border: whole cells are what it holds.
    geometry.cellWidth = ws.ws_xpixel / ws.ws_col;
    geometry.cellHeight = ws.ws_ypixel / ws.ws_row;
    return true;
  }

  // The terminal's sizes: the kernel's record first, then the terminal's replies.
  void TakeGeometry(const QueryReplies& r, bool fromKernel) {
    geometry.cols = termCols;
    geometry.rows = termRows;
    if (!fromKernel) {
      geometry.cellWidth = r.cellWidth;
      geometry.cellHeight = r.cellHeight;
      geometry.windowWidth = r.windowWidth;
      geometry.windowHeight = r.windowHeight;
    }
    if (r.maxImageWidth > 0) {
      geometry.maxImageWidth = r.maxImageWidth;
      geometry.maxImageHeight = r.maxImageHeight;
    }
    geometryStale = false;
  }

  // Asks the sizes again (after a resize): the largest image always, the cell and window size
  // only where the kernel's record lacks them.
  void AskGeometry() {
    geometry.cols = termCols;
    geometry.rows = termRows;
    const bool fromKernel = WindowSizeFromKernel();
    std::string queries;
    if (protocol == GraphicsProtocol::kSixel) queries += kImageSizeQuery;
    if (!fromKernel) queries += kSizeQueries;
    if (queries.empty()) {
      geometryStale = false;
      return;
    }
    TakeGeometry(Ask(queries), fromKernel);
  }

  // Asks the terminal which image protocol it speaks and its sizes (once).
  void ChooseProtocol() {
    protocolChosen = true;
    const char* env = std::getenv("VORTANX_GRAPHICS");
    const bool forced =
        env != nullptr && (EqualsIgnoringCase(env, "sixel") || EqualsIgnoringCase(env, "kitty") ||
                           EqualsIgnoringCase(env, "cells"));
    if (forced) {
      protocol = ChooseGraphicsProtocol(env, {}, false);
      if (protocol == GraphicsProtocol::kCells) return;
    } else if (InsideMultiplexer()) {
      // tmux and screen take the kitty query (an APC string) for a title and keep it after
      // the program ends, and they may not pass images on: inside them no image protocol is
      // asked for, and pictures are drawn in character cells unless VORTANX_GRAPHICS asks for
      // one.
      protocol = GraphicsProtocol::kCells;
      return;
    }
    const bool fromKernel = WindowSizeFromKernel();
    const QueryReplies replies =
        Ask(std::string(forced ? "" : kKittyQuery) + (fromKernel ? "" : kSizeQueries) +
            kSixelModeQuery + kImageSizeQuery);
    if (!forced)
      protocol = ChooseGraphicsProtocol(env, replies.deviceAttributes, replies.kittyReplied);
    TakeGeometry(replies, fromKernel);
    if (protocol == GraphicsProtocol::kSixel) {
      const int mode = replies.sixelScrollingMode;
      // Known to be settable (1, 2) or not answered (the terminal may have the mode all the
      // same): the image can be anchored. Otherwise it can only start at the cursor.
      geometry.imageMayScroll = !(mode == 1 || mode == 2 || mode == -1);
      geometry.sixelBands = true;
      sixelModeFoundSet = mode == 1 || mode == 3;
      if (mode != -1) sixelModeSet = sixelModeFoundSet;
    }
    UpdateRestoreBytes();
  }

  // Sets the sixel display mode as an image needs it (set: anchored at the top-left).
  std::string SixelModeBytes(bool set) {
    if (sixelModeSet == set) return {};
    sixelModeSet = set;
    sixelModeChanged = true;
    UpdateRestoreBytes();
    return set ? kSixelScrollingOff : kSixelScrollingOn;
  }

  // The bytes that give the sixel display mode found back (nothing when it was not changed).
  std::string SixelModeRestoreBytes() const {
    if (!sixelModeChanged) return {};
    return sixelModeFoundSet ? kSixelScrollingOff : kSixelScrollingOn;
  }

  // The bytes that undo the modes set here (beyond those ncurses undoes).
  std::string ModeRestoreBytes() const {
    std::string bytes;
    if (inGraphics && protocol == GraphicsProtocol::kKitty) bytes += KittyDeleteImage();
    bytes += SixelModeRestoreBytes();
    bytes += kMetaRestore;
    bytes += kMouseOff;
    if (mlterm) bytes += kMltermBoxDrawingOff;
    return bytes;
  }

  void UpdateRestoreBytes() {
    std::string bytes;
    // A kitty image may be up whenever a signal comes: delete it in any case.
    if (protocol == GraphicsProtocol::kKitty && protocolChosen) bytes += KittyDeleteImage();
    bytes += SixelModeRestoreBytes();
    bytes += kMetaRestore;
    bytes += kMouseOff;
    if (mlterm) bytes += kMltermBoxDrawingOff;
    bytes += TerminfoString("rmkx");
    bytes += "\x1b[0m";
    bytes += TerminfoString("cnorm");
    bytes += TerminfoString("rmcup");
    std::string resume = kMouseOn + TerminfoString("smkx") + kMetaOn;
    if (sixelModeChanged) resume += *sixelModeSet ? kSixelScrollingOff : kSixelScrollingOn;
    std::string stop = std::string(kMouseOff) + kMetaRestore + SixelModeRestoreBytes();
    if (mlterm) {
      stop += kMltermBoxDrawingOff;
      resume += kMltermBoxDrawingOn;
    }
    SetSignalBytes(bytes, stop, resume);
  }

  // Graphics are sent when the program waits (SendGraphics), so a screen still being drawn is
  // never sent; here the terminal is only made ready for it.
  void PrepareGraphics(const GraphicsScreen& g) {
    if (!protocolChosen) ChooseProtocol();
    if (!inGraphics || redrawAll) {
      // A blank terminal in the graphics background colour under the picture.
      for (int r = 0; r < termRows; ++r)
        for (int c = 0; c < termCols; ++c) PutCell(r, c, L' ', 0, g.Shown(0));
      if (redrawAll) ::clearok(stdscr, TRUE);
      redrawAll = false;
      graphicsDue = true;
    }
    inGraphics = true;
    if (g.Version() != graphicsVersion) graphicsDue = true;
  }

  void SendGraphics(const GraphicsScreen& g) {
    if (!inGraphics || !graphicsDue || showingNotice) return;
    graphicsDue = false;
    graphicsVersion = g.Version();
    SetCursor(0);
    // Every cell around the picture in its background colour, now that it is drawn (only the
    // cells that changed are sent).
    for (int r = 0; r < termRows; ++r)
      for (int c = 0; c < termCols; ++c) PutCell(r, c, L' ', 0, g.Shown(0));
    if (protocol == GraphicsProtocol::kCells) {
      const CellArea area = GraphicsCellArea(termCols, termRows);
      RenderCells(g, area.cols, area.rows, cells);
      for (int r = 0; r < area.rows; ++r) {
        for (int c = 0; c < area.cols; ++c) {
          const CellGlyph& cg = cells[static_cast<std::size_t>(r) * area.cols + c];
          wchar_t ch = static_cast<wchar_t>(cg.ch);
          if (::wcwidth(ch) != 1) ch = cg.ch == U' ' ? L' ' : L'*';
          PutCell(area.row + r, area.col + c, ch, cg.fg, cg.bg);
        }
      }
      ::wmove(stdscr, 0, 0);
      ::wrefresh(stdscr);
      return;
    }
    if (geometryStale) AskGeometry();
    ::wmove(stdscr, 0, 0);
    ::wrefresh(stdscr);
    // Written around ncurses: the cursor goes back to the top-left, where ncurses left it, and
    // stays hidden (a terminal may show it again after an image).
    std::string image;
    if (const std::optional<PictureLayout> layout = LayoutPicture(geometry)) {
      const TerminalPicture picture = RenderPicture(g, *layout);
      if (protocol == GraphicsProtocol::kSixel) image += SixelModeBytes(layout->anchored);
      image +=
          "\x1b[" + std::to_string(layout->row + 1) + ";" + std::to_string(layout->col + 1) + "H";
      image +=
          protocol == GraphicsProtocol::kSixel ? EncodeSixel(picture) : EncodeKitty(picture, 0, 0);
    } else if (protocol == GraphicsProtocol::kSixel) {
      // Sizes unknown: the screen at its own size.
      image += SixelModeBytes(!geometry.imageMayScroll);
      image += "\x1b[1;1H";
      image += EncodeSixel(g);
    } else {
      // Sizes unknown: kitty scales the picture to the cells of the text area's shape.
      const CellArea area = GraphicsCellArea(termCols, termRows);
      image += "\x1b[" + std::to_string(area.row + 1) + ";" + std::to_string(area.col + 1) + "H";
      image += EncodeKitty(NativePicture(g), area.cols, area.rows);
    }
    image += "\x1b[1;1H";
    image += TerminfoString("civis");
    WriteAll(STDOUT_FILENO, image);
  }

  void LeaveGraphics() {
    inGraphics = false;
    graphicsDue = false;
    if (protocol == GraphicsProtocol::kKitty) WriteAll(STDOUT_FILENO, KittyDeleteImage());
    // Clearing the whole terminal removes sixel pixels too; then every cell is drawn again.
    redrawAll = true;
  }

  void Present(const Display& d) {
    if (!active) return;
    if (TooSmall()) {
      if (!growAsked) {
        // Once: a terminal that obeys sends a resize, and the program goes on.
        growAsked = true;
        WriteAll(STDOUT_FILENO, "\x1b[8;" + std::to_string(std::max(::getmaxy(stdscr), kRows)) +
                                    ";" + std::to_string(std::max(::getmaxx(stdscr), kCols)) + "t");
      }
      if (!showingNotice) ShowNotice();
      return;
    }
    if (showingNotice) {
      showingNotice = false;
      redrawAll = true;
    }
    Layout();
    if (d.graphics != nullptr) {
      PrepareGraphics(*d.graphics);
    } else {
      if (inGraphics) LeaveGraphics();
      if (d.text != nullptr) DrawText(*d.text);
    }
  }

  // Brings the terminal up to date, graphics included (the program is about to wait).
  void Show(const Display& d) {
    if (gResumed) {
      // Back from Ctrl+Z: the terminal was cleared, an image with it.
      gResumed = 0;
      redrawAll = true;
    }
    Present(d);
    if (d.graphics != nullptr) SendGraphics(*d.graphics);
    if (resizedWhileAsking) {
      resizedWhileAsking = false;
      OnResize(d);
    }
  }

  void OnResize(const Display& d) {
    redrawAll = true;
    showingNotice = false;
    geometryStale = true;
    Show(d);
  }

  // True when the kernel's window-size record differs from the screen ncurses has, which is
  // then resized to it; or when the notice shows for a screen that is large enough now.
  bool SizeChanged() {
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != ::getmaxy(stdscr) || ws.ws_col != ::getmaxx(stdscr))) {
      ::resizeterm(ws.ws_row, ws.ws_col);
      return true;
    }
    return showingNotice && !TooSmall();
  }

  // Reads one input within `ms` milliseconds (negative: no limit, 0: only what is waiting).
  enum class Read { kNothing, kInput, kResize };
  Read ReadRaw(int ms, RawInput& out) {
    ::wtimeout(stdscr, ms);
    wint_t ch = 0;
    const int rc = ::wget_wch(stdscr, &ch);
    if (rc == ERR) return Read::kNothing;
    if (rc == KEY_CODE_YES && ch == KEY_RESIZE) return Read::kResize;
    out = RawInput{rc == KEY_CODE_YES, static_cast<char32_t>(ch)};
    return Read::kInput;
  }

  void Shutdown() {
    if (!active) return;
    active = false;
    ::wrefresh(stdscr);
    WriteAll(STDOUT_FILENO, ModeRestoreBytes());
    ::endwin();
    if (gHaveTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
    gRestorePending = 0;
    RemoveSignalHandlers();
    ::delscreen(screen);
    screen = nullptr;
  }
};

namespace {

// The backend that has the terminal (one at a time).
std::atomic<void*> gActiveState{nullptr};

// exit() without Shutdown: restore through ncurses, then the prepared bytes.
extern "C" void RestoreAtExit() {
  if (gActiveState.load() != nullptr && gRestorePending) {
    ::endwin();
    RestoreTerminalRaw();
  }
}

}  // namespace

std::string LargeTerminalCommand(const char* term) {
  if (term != nullptr && std::string_view(term).substr(0, 6) == "mlterm")
    return "mlterm -g 80x25 -e vortanx";
  return "xterm -ti vt340 -geometry 80x25 -e vortanx";
}

std::vector<std::string> SmallTerminalNotice(int cols, int rows, const std::string& command) {
  const std::string paragraphs[] = {
      "Vortanx needs a terminal of at least 80x25; this one is " + std::to_string(cols) + "x" +
          std::to_string(rows) + ".",
      "Please enlarge it, or start Vortanx in a large enough one:", command};
  const std::size_t width = static_cast<std::size_t>(std::max(cols, 1));
  std::vector<std::string> lines;
  for (const std::string& text : paragraphs) {
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.size() + 1 + word.size() <= width) {
        line += ' ' + word;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      // Only a word longer than the whole width is cut.
      while (word.size() > width) {
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
      }
      line = word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

TerminalBackend::TerminalBackend() : state_(std::make_unique<State>()) {
  void* expected = nullptr;
  if (!gActiveState.compare_exchange_strong(expected, state_.get())) {
    throw std::runtime_error("a terminal backend is already active");
  }
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  gHaveTermios = ::tcgetattr(STDIN_FILENO, &gSavedTermios) == 0;

  State& s = *state_;
  // The colours: the terminfo entry of TERM, COLORTERM and, where they leave it open, the
  // terminal's own answers decide the depth and the entry drawn with.
  ColourFacts facts = EntryColourFacts();
  if (WorthAskingColours(facts) && gHaveTermios && ::isatty(STDOUT_FILENO)) {
    const QueryReplies replies = AskBeforeCurses(kColourQueries);
    facts.terminalColours = replies.terminalColours;
    facts.terminalVersion = replies.terminalVersion;
    s.pending = replies.rest;
  }
  for (const std::string& entry : EntriesFor(facts, ChooseColourDepth(facts))) {
    if (entry.empty() || !LookUpTerminfo(entry.c_str()).exists) continue;
    s.screen = ::newterm(entry.c_str(), stdout, stdin);
    if (s.screen != nullptr) break;
  }
  if (s.screen == nullptr) s.screen = ::newterm(nullptr, stdout, stdin);
  if (s.screen == nullptr) {
    gActiveState.store(nullptr);
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal (TERM=") +
                             (term ? term : "unset") + ")");
  }
  ::set_term(s.screen);
  ::cbreak();
  ::noecho();
  ::nonl();
  ::intrflush(stdscr, FALSE);
  ::keypad(stdscr, TRUE);
  ::typeahead(-1);
  ::set_escdelay(kEscapeDelayMs);
  // Mouse reports are decoded here, so ncurses must not take the SGR prefix for its own.
  ::keyok(KEY_MOUSE, FALSE);
  if (::has_colors()) {
    ::start_color();
    s.depth = DepthOf(true, COLORS);
  }
  for (int c = 0; c < 256; ++c) s.glyph[c] = GlyphFor(static_cast<unsigned char>(c));
  s.SetCursor(0);
  ::wrefresh(stdscr);
  WriteAll(STDOUT_FILENO, kMouseOn);
  WriteAll(STDOUT_FILENO, kMetaOn);
  s.mlterm = InsideMlterm();
  if (s.mlterm) WriteAll(STDOUT_FILENO, kMltermBoxDrawingOn);

  s.UpdateRestoreBytes();
  gRestorePending = 1;
  InstallSignalHandlers();
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RestoreAtExit);
    atExitRegistered = true;
  }
  s.active = true;
}

TerminalBackend::~TerminalBackend() { Shutdown(); }

void TerminalBackend::Shutdown() {
  if (!state_) return;
  state_->Shutdown();
  void* self = state_.get();
  gActiveState.compare_exchange_strong(self, nullptr);
}

void TerminalBackend::Present(const Display& display) { state_->Present(display); }

bool TerminalBackend::InsideTmux() const { return InsideTmuxSession(); }

void TerminalBackend::Bell() {
  if (state_ && state_->active) ::beep();
}

std::optional<InputEvent> TerminalBackend::NextEvent(const Display& display,
                                                     double timeoutSeconds) {
  State& s = *state_;
  if (!s.active) return std::nullopt;
  s.Show(display);
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
  for (;;) {
    // Back from Ctrl+Z: everything drawn again, an image too.
    if (gResumed) s.Show(display);
    // While the too-small notice shows, input is thrown away (it would act on a screen the
    // user cannot see) and a pause does not run: its time starts again once the screen shows.
    if (s.showingNotice) s.pending.clear();
    if (!s.pending.empty()) {
      Decoded d = DecodeInput(s.pending, false);
      if (d.used == 0) {
        RawInput more;
        const auto r = s.ReadRaw(kEscapeDelayMs, more);
        if (r == State::Read::kInput) {
          s.pending.push_back(more);
          continue;
        }
        if (r == State::Read::kResize) s.OnResize(display);
        d = DecodeInput(s.pending, true);
      }
      s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<long>(d.used));
      if (d.event && !s.showingNotice) {
        if (d.event->kind != InputEvent::Kind::kClick) return d.event;
        // Clicks count only on the 80x25 screen.
        InputEvent click = *d.event;
        click.row -= s.rowOffset;
        click.col -= s.colOffset;
        if (click.row >= 1 && click.row <= kRows && click.col >= 1 && click.col <= kCols)
          return click;
      }
      continue;
    }
    // Waiting without a limit wakes now and then all the same, so that the screen is drawn
    // again soon after Ctrl+Z and fg (the read goes on through the stop otherwise).
    int ms = kWakeMs;
    if (timeoutSeconds == 0) {
      ms = 0;
    } else if (s.showingNotice) {
      // A resize that came while the notice was drawn may give no resize event: the size is
      // looked at again now and then.
      ms = kNoticeCheckMs;
    } else if (timeoutSeconds > 0) {
      const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      ms = std::min(kWakeMs, static_cast<int>(std::ceil(left * 1000)));
    }
    const bool underNotice = s.showingNotice;
    const auto before = Clock::now();
    RawInput in;
    const auto r = s.ReadRaw(ms, in);
    if (underNotice) deadline += Clock::now() - before;
    if (r == State::Read::kResize || (underNotice && s.SizeChanged())) {
      s.OnResize(display);
      continue;
    }
    if (r == State::Read::kNothing) {
      if (timeoutSeconds == 0) return std::nullopt;
      continue;  // interrupted, or the deadline check above ends the pause
    }
    if (!s.showingNotice) s.pending.push_back(in);
  }
}

double TerminalBackend::Now() { return MonotonicSeconds(); }

std::string TerminalBackend::DateText() { return TodayDateText(); }

}  // namespace vortanx
