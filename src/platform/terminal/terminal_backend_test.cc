// The terminal backend on a real pseudo-terminal: a child process runs the backend; the test
// plays the terminal, reading what the backend writes and typing and answering queries.
#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/graphics_screen.h"
#include "platform/graphics/terminal_image.h"
#include "platform/text_screen.h"

namespace vortanx {
namespace {

struct PtyRun {
  std::string output;  // everything the child wrote to the terminal
  std::string report;  // what the child wrote to its report pipe
  int status = -1;     // waitpid status
};

// What the test's "terminal" does, step by step: once the output shows `after` (searched from
// where the previous step's text showed), waits `delayMs`, then types, resizes or signals.
struct Step {
  std::string after;
  int delayMs = 0;
  std::string type;
  int cols = 0, rows = 0;      // a resize when non-zero
  int xpixel = 0, ypixel = 0;  // the window's pixels in the kernel's record after the resize
  int signal = 0;
};
Step TypeStep(std::string after, std::string bytes, int delayMs = 0) {
  Step s;
  s.after = std::move(after);
  s.type = std::move(bytes);
  s.delayMs = delayMs;
  return s;
}
Step ResizeStep(std::string after, int cols, int rows, int delayMs = 0, int xpixel = 0,
                int ypixel = 0) {
  Step s;
  s.after = std::move(after);
  s.cols = cols;
  s.rows = rows;
  s.delayMs = delayMs;
  s.xpixel = xpixel;
  s.ypixel = ypixel;
  return s;
}
Step SignalStep(std::string after, int signal) {
  Step s;
  s.after = std::move(after);
  s.signal = signal;
  return s;
}

struct Script {
  // The answer to the n-th DA1 query "ESC [ c" (the last one answers any later query too).
  std::vector<std::string> queryReplies;
  std::vector<Step> steps;
  int xpixel = 0, ypixel = 0;  // the window's pixels in the kernel's record (0: not filled in)
  std::string term = "xterm-256color";
  std::string colorTerm;  // COLORTERM (unset when empty)
};

// Runs `body` in a child on a new pseudo-terminal of `rows` x `cols` with the script's TERM and
// COLORTERM and a UTF-8 locale; `body` may write to the report pipe it is given.
PtyRun RunInPty(const std::function<void(int report)>& body, const Script& script, int rows = 25,
                int cols = 80) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_xpixel = static_cast<unsigned short>(script.xpixel);
  ws.ws_ypixel = static_cast<unsigned short>(script.ypixel);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::setenv("TERM", script.term.c_str(), 1);
    if (script.colorTerm.empty())
      ::unsetenv("COLORTERM");
    else
      ::setenv("COLORTERM", script.colorTerm.c_str(), 1);
    ::unsetenv("VORTANX_GRAPHICS");
    const struct rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);  // the crash signal test leaves no core file
    std::setlocale(LC_ALL, "C.UTF-8");
    try {
      body(pipeFds[1]);
    } catch (...) {
      ::_exit(99);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  PtyRun run;
  std::size_t replied = 0, step = 0, searchFrom = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
    struct pollfd p {
      master, POLLIN, 0
    };
    if (::poll(&p, 1, 20) > 0) {
      char buf[65536];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;  // the child has ended (EIO)
      run.output.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t queries = 0;
    for (std::size_t at = run.output.find("\x1b[c"); at != std::string::npos;
         at = run.output.find("\x1b[c", at + 1))
      ++queries;
    while (replied < queries && !script.queryReplies.empty()) {
      const std::string& r = script.queryReplies[std::min(replied, script.queryReplies.size() - 1)];
      if (::write(master, r.data(), r.size()) < 0) break;
      ++replied;
    }
    if (step < script.steps.size()) {
      const Step& st = script.steps[step];
      const std::size_t at = run.output.find(st.after, searchFrom);
      if (at != std::string::npos) {
        if (st.delayMs > 0) ::usleep(static_cast<useconds_t>(st.delayMs) * 1000);
        if (!st.type.empty() && ::write(master, st.type.data(), st.type.size()) < 0) break;
        if (st.cols > 0) {
          struct winsize size {};
          size.ws_row = static_cast<unsigned short>(st.rows);
          size.ws_col = static_cast<unsigned short>(st.cols);
          size.ws_xpixel = static_cast<unsigned short>(st.xpixel);
          size.ws_ypixel = static_cast<unsigned short>(st.ypixel);
          ::ioctl(master, TIOCSWINSZ, &size);
        }
        if (st.signal != 0) ::kill(pid, st.signal);
        searchFrom = at + st.after.size();
        ++step;
      }
    }
  }
  ::waitpid(pid, &run.status, 0);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
    run.report.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  ::close(master);
  return run;
}

void Report(int fd, const std::string& s) {
  if (::write(fd, s.data(), s.size()) < 0) ::_exit(98);
}

std::string Describe(const std::optional<InputEvent>& e) {
  if (!e) return "none;";
  if (e->kind == InputEvent::Kind::kClick) {
    return "click " + std::to_string(e->row) + "," + std::to_string(e->col) + ";";
  }
  return "key " + std::to_string(static_cast<int>(e->key)) + "/" + std::to_string(e->ch) + ";";
}

constexpr const char* kAltScreenOn = "\x1b[?1049h";
constexpr const char* kAltScreenOff = "\x1b[?1049l";
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";
constexpr const char* kMetaOn = "\x1b[?1036s\x1b[?1036h";
constexpr const char* kMetaRestore = "\x1b[?1036r";

TEST(TerminalBackend, DrawsTheScreenReadsInputAndRestores) {
  Script script;
  // A click on row 3, column 12, then Alt+U, Ctrl+X and a typed e-acute.
  script.steps = {TypeStep("READY", "\x1b[<0;12;3M\x1b[<0;12;3m\x1bu\x18\xc3\xa9")};
  const PtyRun run = RunInPty(
      [](int report) {
        TerminalBackend backend;
        TextScreen text;
        text.Color(14, 1);
        text.Locate(2, 5);
        text.Print("READY \xc9\xcd\xbb");  // and a double-line corner piece
        const Display d{&text, nullptr};
        std::string events;
        for (int i = 0; i < 4; ++i) events += Describe(backend.NextEvent(d, 5));
        backend.Shutdown();
        Report(report, events);
      },
      script);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  InputEvent click;
  click.kind = InputEvent::Kind::kClick;
  click.row = 3;
  click.col = 12;
  InputEvent alt, ctrl, ch;
  alt.key = Key::kAlt, alt.ch = 'U';
  ctrl.key = Key::kCtrl, ctrl.ch = 'X';
  ch.key = Key::kChar, ch.ch = 0x82;
  EXPECT_EQ(run.report, Describe(click) + Describe(alt) + Describe(ctrl) + Describe(ch));

  // The text in PC colours (yellow on blue as xterm-256 entries 227 and 19), CP437 as UTF-8.
  EXPECT_NE(run.output.find("READY \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"), std::string::npos);
  EXPECT_NE(run.output.find("38;5;227"), std::string::npos);
  EXPECT_NE(run.output.find("48;5;19"), std::string::npos);
  // Alternate screen, mouse reports and meta-sends-Escape (saved first) on at the start; off
  // again, and the meta mode restored, at the end.
  const std::size_t on = run.output.find(kAltScreenOn);
  const std::size_t mouseOn = run.output.find(kMouseOn);
  const std::size_t metaOn = run.output.find(kMetaOn);
  const std::size_t metaRestore = run.output.rfind(kMetaRestore);
  const std::size_t mouseOff = run.output.rfind(kMouseOff);
  const std::size_t off = run.output.rfind(kAltScreenOff);
  ASSERT_NE(on, std::string::npos);
  ASSERT_NE(mouseOn, std::string::npos);
  ASSERT_NE(metaOn, std::string::npos);
  ASSERT_NE(metaRestore, std::string::npos);
  ASSERT_NE(mouseOff, std::string::npos);
  ASSERT_NE(off, std::string::npos);
  EXPECT_LT(on, mouseOn);
  EXPECT_LT(mouseOn, metaOn);
  EXPECT_LT(metaOn, run.output.find("READY"));
  EXPECT_LT(run.output.find("READY"), metaRestore);
  EXPECT_LT(mouseOn, mouseOff);
  EXPECT_LT(metaRestore, off);
  EXPECT_LT(mouseOff, off);
}

TEST(TerminalBackend, ColoursAsTheTerminalTakesThem) {
  // Light grey on blue: xterm-256 entries 248 and 19, or the PC colours themselves.
  const struct {
    const char* what;
    const char* term;
    const char* colorTerm;
    const char* reply;  // to the first DA1 query
    bool asked;         // the terminal is asked its name and colours before ncurses starts
    std::vector<std::string> want;
  } cases[] = {
      {"xterm by its name",
       "xterm",
       "",
       "\x1bP>|XTerm(379)\x1b\\\x1b[?63;4c",
       true,
       {"38;5;248", "48;5;19"}},
      {"mlterm by its colours",
       "mlterm",
       "",
       "\x1bP1+r636F6C6F7273=323536\x1b\\\x1b[?63;4c",
       true,
       {"38;5;248", "48;5;19"}},
      {"8 colours", "xterm", "", "\x1b[?62c", true, {"\x1b[37m", "\x1b[44m"}},
      {"COLORTERM",
       "xterm-256color",
       "truecolor",
       "\x1b[?62c",
       false,
       {"38:2::170:170:170", "48:2::0:0:170"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Script script;
    script.term = c.term;
    script.colorTerm = c.colorTerm;
    script.queryReplies = {c.reply};
    const PtyRun run = RunInPty(
        [](int) {
          TerminalBackend backend;
          TextScreen text;
          text.Color(7, 1);
          text.Print("GREY ON BLUE");
          backend.NextEvent(Display{&text, nullptr}, 0);
          backend.Shutdown();
        },
        script);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.output.find("\x1b[>0q\x1bP+q636F6C6F7273\x1b\\\x1b[c") != std::string::npos,
              c.asked);
    for (const std::string& w : c.want) EXPECT_NE(run.output.find(w), std::string::npos) << w;
  }
}

TEST(TerminalBackend, SmallTerminalShowsANotice) {
  const PtyRun run = RunInPty(
      [](int) {
        TerminalBackend backend;
        TextScreen text;
        text.Print("HIDDEN TEXT");
        backend.Present(Display{&text, nullptr});
        backend.Shutdown();
      },
      Script{}, 20, 70);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_NE(run.output.find("Vortanx needs a terminal of at least 80x25"), std::string::npos);
  EXPECT_EQ(run.output.find("HIDDEN TEXT"), std::string::npos);
}

// Graphics in, then text again: the image protocol the terminal's answer chose, then the
// whole text screen drawn again after clearing the terminal.
// The graphics screen is entered blank, drawn, shown while the program waits (twice), then
// left.
PtyRun GraphicsRun(const std::string& reply, int rows = 25, int cols = 80) {
  Script script;
  script.queryReplies = {reply};
  return RunInPty(
      [](int) {
        TerminalBackend backend;
        TextScreen text;
        text.Print("TEXT SCREEN");
        GraphicsScreen graphics;
        backend.Present(Display{&text, nullptr});
        graphics.SelectMode(9);
        backend.Present(Display{&text, &graphics});
        graphics.Line(0, 0, 639, 349, 14);
        backend.Present(Display{&text, &graphics});
        backend.NextEvent(Display{&text, &graphics}, 0);
        backend.NextEvent(Display{&text, &graphics}, 0);
        backend.Present(Display{&text, nullptr});
        backend.Shutdown();
      },
      script, rows, cols);
}

std::size_t Count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

TEST(TerminalBackend, SixelTerminalGetsASixelImage) {
  const PtyRun run = GraphicsRun("\x1b[?62;4;22c");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  GraphicsScreen graphics;
  graphics.SelectMode(9);
  graphics.Line(0, 0, 639, 349, 14);
  // The terminal told no sizes: the screen at its own size, sent once.
  const std::size_t image = run.output.find("\x1b[1;1H" + EncodeSixel(graphics));
  ASSERT_NE(image, std::string::npos);
  EXPECT_EQ(Count(run.output, "\x1bP"), 1u);
  // Back to text: the terminal is cleared (which removes the pixels) and the text redrawn.
  const std::size_t clear = run.output.find("\x1b[2J", image);
  ASSERT_NE(clear, std::string::npos);
  EXPECT_NE(run.output.find("TEXT SCREEN", clear), std::string::npos);
}

TEST(TerminalBackend, KittyTerminalGetsAKittyImageDeletedOnLeaving) {
  const PtyRun run = GraphicsRun("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  ASSERT_TRUE(WIFEXITED(run.status));
  GraphicsScreen graphics;
  graphics.SelectMode(9);
  graphics.Line(0, 0, 639, 349, 14);
  const std::size_t image = run.output.find(EncodeKitty(graphics));
  ASSERT_NE(image, std::string::npos);
  const std::size_t deleted = run.output.find(KittyDeleteImage(), image);
  ASSERT_NE(deleted, std::string::npos);
  EXPECT_NE(run.output.find("TEXT SCREEN", deleted), std::string::npos);
}

TEST(TerminalBackend, PlainTerminalGetsCells) {
  const PtyRun run = GraphicsRun("\x1b[?1;2c");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(run.output.find("\x1bP0;1;0q"), std::string::npos);
  EXPECT_EQ(run.output.find("\x1b_Ga="), std::string::npos);
  // The diagonal line as braille dots (U+2800-U+28FF: UTF-8 E2 A0-A3 ..).
  EXPECT_TRUE(run.output.find("\xe2\xa0") != std::string::npos ||
              run.output.find("\xe2\xa1") != std::string::npos ||
              run.output.find("\xe2\xa2") != std::string::npos);
}

TEST(TerminalBackend, SignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(sig);
    Script script;
    script.steps = {SignalStep("WAITING", sig)};
    const PtyRun run = RunInPty(
        [](int) {
          TerminalBackend backend;
          TextScreen text;
          text.Print("WAITING");
          backend.NextEvent(Display{&text, nullptr}, 10);
          ::_exit(7);  // the signal came too late
        },
        script);
    if (sig == SIGSEGV) {
#ifdef __SANITIZE_ADDRESS__
      // The signal goes on to AddressSanitizer's handler, which reports and exits.
      EXPECT_TRUE(
          WIFSIGNALED(run.status) ||
          (WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0 && WEXITSTATUS(run.status) != 7));
#else
      ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
      EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
#endif
    } else {
      ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
      EXPECT_EQ(WEXITSTATUS(run.status), 128 + sig);
    }
    const std::size_t waiting = run.output.find("WAITING");
    ASSERT_NE(waiting, std::string::npos);
    const std::size_t mouseOff = run.output.find(kMouseOff, waiting);
    ASSERT_NE(mouseOff, std::string::npos);
    EXPECT_NE(run.output.find(kMetaRestore, waiting), std::string::npos);
    EXPECT_NE(run.output.find(kAltScreenOff, mouseOff), std::string::npos);
  }
}

// The sixel picture for what the terminal reports: the text area's shape, as large as the
// window allows, sixel scrolling off where the terminal has the mode, and one image per screen.
TEST(TerminalBackend, SixelPictureFitsThePixelSizeTheTerminalReports) {
  const struct {
    const char* what;
    int cols, rows;
    std::string reply;
    const char* start;  // where the image starts and its size
    bool anchored;      // sent with sixel scrolling off
  } cases[] = {
      // The last band starts at the top of the last text row at the latest; whole cells.
      {"xterm's default font", 80, 25, "\x1b[4;325;480t\x1b[6;13;6t\x1b[?80;2$y\x1b[?62;4c",
       "\x1b[1;1H\x1bP0;1;0q\"1;1;474;312", true},
      {"a larger terminal", 120, 40, "\x1b[4;520;720t\x1b[6;13;6t\x1b[?80;2$y\x1b[?62;4c",
       "\x1b[1;1H\x1bP0;1;0q\"1;1;720;507", true},
      {"the cell size alone", 80, 25, "\x1b[6;20;10t\x1b[?80;2$y\x1b[?62;4c",
       "\x1b[1;1H\x1bP0;1;0q\"1;1;790;480", true},
      // The largest image is too small for the margins: the image starts where the picture
      // does, with sixel scrolling on.
      {"the largest image", 160, 50, "\x1b[6;20;10t\x1b[?80;2$y\x1b[?2;0;1000;1000S\x1b[?62;4c",
       "\x1b[10;31H\x1bP0;1;0q\"1;1;1000;640", false},
      // No sixel display mode: the picture ends a row above the bottom, so it cannot scroll.
      {"no DECSDM", 80, 25, "\x1b[6;13;6t\x1b[?80;0$y\x1b[?62;4c",
       "\x1b[1;2H\x1bP0;1;0q\"1;1;468;312", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PtyRun run = GraphicsRun(c.reply, c.rows, c.cols);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    // The questions: sizes, sixel display mode and largest image, then the DA1.
    EXPECT_NE(run.output.find("\x1b[14t\x1b[16t\x1b[?80$p\x1b[?2;1;0S\x1b[c"), std::string::npos);
    EXPECT_EQ(Count(run.output, "\x1bP"), 1u);
    const std::size_t image = run.output.find(c.start);
    ASSERT_NE(image, std::string::npos) << run.output.substr(run.output.find("\x1bP"), 30);
    const std::size_t off = run.output.find("\x1b[?80h");
    EXPECT_EQ(off != std::string::npos && off < image, c.anchored);
    // The mode found (reset) back at the end when it was set.
    const std::size_t on = run.output.rfind("\x1b[?80l");
    EXPECT_EQ(on != std::string::npos && on > image, c.anchored);
  }
}

// In the terminal: a line on the graphics screen shown, then one wait of 1.5 s for an event (a
// resize comes while the program waits, and the screen is sent again at the new size), whose
// description is reported.
void ShowALineAndWait(int report) {
  TerminalBackend backend;
  TextScreen text;
  GraphicsScreen graphics;
  graphics.SelectMode(9);
  graphics.Line(0, 0, 639, 349, 14);
  const Display d{&text, &graphics};
  backend.NextEvent(d, 0);
  Report(report, Describe(backend.NextEvent(d, 1.5)));
  backend.Shutdown();
}

TEST(TerminalBackend, AResizeAsksThePixelSizeAgain) {
  Script script;
  script.queryReplies = {"\x1b[4;325;480t\x1b[6;13;6t\x1b[?80;2$y\x1b[?62;4c",
                         "\x1b[4;650;960t\x1b[6;13;6t\x1b[?62;4c"};
  script.steps = {ResizeStep("\"1;1;474;312", 160, 50)};
  const PtyRun run = RunInPty(ShowALineAndWait, script);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(run.report, "none;");
  const std::size_t first = run.output.find("\"1;1;474;312");
  ASSERT_NE(first, std::string::npos);
  // The largest image first, then the sizes the kernel's record lacks.
  const std::size_t asked = run.output.find("\x1b[?2;1;0S\x1b[14t\x1b[16t\x1b[c", first);
  ASSERT_NE(asked, std::string::npos);
  EXPECT_NE(run.output.find("\"1;1;954;637", asked), std::string::npos);
}

TEST(TerminalBackend, PixelSizeFromTheKernelsRecord) {
  // xterm's way: the window's pixels (inner border included) in the kernel's record, CSI 14 t
  // and 16 t not answered, the largest image as large as the window.
  Script script;
  script.xpixel = 484;
  script.ypixel = 329;
  script.queryReplies = {"\x1b[?80;2$y\x1b[?2;0;480;325S\x1b[?63;4c",
                         "\x1b[?2;0;1000;855S\x1b[?63;4c"};
  script.steps = {ResizeStep("\"1;1;474;312", 132, 45, 0, 1192, 859)};
  const PtyRun run = RunInPty(ShowALineAndWait, script);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(run.output.find("\x1b[14t"), std::string::npos);
  const std::size_t first = run.output.find("\x1b[1;1H\x1bP0;1;0q\"1;1;474;312");
  ASSERT_NE(first, std::string::npos);
  const std::size_t asked = run.output.find("\x1b[?2;1;0S\x1b[c", first);
  ASSERT_NE(asked, std::string::npos);
  // 9 x 19 cells: the picture 992 x 654 centred, from cell (6, 11) with sixel scrolling on.
  const std::size_t second = run.output.find("\x1b[?80l", asked);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(run.output.find("\x1b[6;11H\x1bP0;1;0q\"1;1;1000;665", second), second + 6);
}

TEST(TerminalBackend, CtrlZGivesTheSixelModeBackAndTheImageComesAgain) {
  Script script;
  script.queryReplies = {"\x1b[4;325;480t\x1b[6;13;6t\x1b[?80;2$y\x1b[?62;4c"};
  // Ctrl+Z once the image is out (this process group is orphaned, so the stop itself is
  // skipped and the program goes on at once, as after fg).
  script.steps = {SignalStep("\"1;1;474;312", SIGTSTP)};
  const PtyRun run = RunInPty(
      [](int) {
        TerminalBackend backend;
        TextScreen text;
        GraphicsScreen graphics;
        graphics.SelectMode(9);
        graphics.Line(0, 0, 639, 349, 14);
        const Display d{&text, &graphics};
        backend.NextEvent(d, 1.0);
        backend.Shutdown();
      },
      script);
  ASSERT_TRUE(WIFEXITED(run.status));
  const std::size_t image = run.output.find("\x1b[?80h\x1b[1;1H\x1bP0;1;0q");
  ASSERT_NE(image, std::string::npos);
  // On the stop: mouse off, meta and the sixel mode as found (reset); on resuming: set again,
  // and the image sent again.
  const std::size_t stop = run.output.find(std::string(kMouseOff) + kMetaRestore + "\x1b[?80l");
  ASSERT_NE(stop, std::string::npos);
  EXPECT_GT(stop, image);
  const std::size_t resume = run.output.find(std::string(kMetaOn) + "\x1b[?80h", stop);
  ASSERT_NE(resume, std::string::npos);
  EXPECT_NE(run.output.find("\x1bP0;1;0q", resume), std::string::npos);
}

TEST(TerminalBackend, KittyPictureAtTheReportedPixelSize) {
  const PtyRun run =
      GraphicsRun("\x1b_Gi=31;OK\x1b\\\x1b[4;325;480t\x1b[6;13;6t\x1b[?62;22c", 25, 80);
  ASSERT_TRUE(WIFEXITED(run.status));
  const std::size_t image = run.output.find("\x1b_Ga=T,f=24,o=z,s=480,v=325,i=1,p=1,C=1");
  ASSERT_NE(image, std::string::npos);
  EXPECT_EQ(Count(run.output, "\x1b_Ga=T"), 1u);
}

TEST(TerminalBackend, SmallTerminalNoticeBreaksBetweenWordsAndSaysTheSize) {
  const std::string command = LargeTerminalCommand("xterm");
  EXPECT_EQ(command, "xterm -ti vt340 -geometry 80x25 -e vortanx");
  EXPECT_EQ(LargeTerminalCommand("mlterm"), "mlterm -g 80x25 -e vortanx");
  const std::vector<std::string> sentences = {
      "Vortanx needs a terminal of at least 80x25; this one is 80x24.",
      "Please enlarge it, or start Vortanx in a large enough one:", command};
  // Wide enough: a line each.
  EXPECT_EQ(SmallTerminalNotice(80, 24, command), sentences);
  for (int cols : {79, 60, 40, 25, 12}) {
    SCOPED_TRACE(cols);
    const std::vector<std::string> lines = SmallTerminalNotice(cols, 24, command);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(cols));
      EXPECT_NE(line.front(), ' ');
      EXPECT_NE(line.back(), ' ');
      joined += (joined.empty() ? "" : " ") + line;
    }
    std::string want = sentences[0] + " " + sentences[1] + " " + command;
    want.replace(want.find("80x24"), 5, std::to_string(cols) + "x24");
    EXPECT_EQ(joined, want);  // every word whole, in order
    // The command starts a line of its own.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("xterm ", 0) == 0; }),
              lines.end());
  }
}

TEST(TerminalBackend, SmallTerminalIsAskedToGrowAndGoesOnWhenItDoes) {
  Script script;
  // This terminal obeys: it grows to the size asked.
  script.steps = {ResizeStep("\x1b[8;25;80t", 80, 25)};
  const PtyRun run = RunInPty(
      [](int report) {
        TerminalBackend backend;
        TextScreen text;
        text.Print("MAIN SCREEN");
        Report(report, Describe(backend.NextEvent(Display{&text, nullptr}, 1.0)));
        backend.Shutdown();
      },
      script, 24, 80);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(run.report, "none;");
  const std::size_t asked = run.output.find("\x1b[8;25;80t");
  ASSERT_NE(asked, std::string::npos);
  EXPECT_EQ(Count(run.output, "\x1b[8;"), 1u);
  EXPECT_NE(run.output.find("MAIN SCREEN", asked), std::string::npos);
}

// Keys typed while the notice shows are thrown away; a pause does not run out behind it.
TEST(TerminalBackend, SmallTerminalThrowsKeysAwayAndHoldsThePause) {
  Script script;
  script.steps = {TypeStep("Please enlarge", "ab\x7f\x1b[<0;1;1M"), ResizeStep("", 80, 25, 1000),
                  TypeStep("SHOWN", "z", 100)};
  const PtyRun run = RunInPty(
      [](int report) {
        TerminalBackend backend;
        TextScreen text;
        text.Print("SHOWN");
        const Display d{&text, nullptr};
        // A pause of 0.5 s, started while the terminal is too small: it ends 0.5 s after the
        // screen shows (the key comes 0.1 s after), not after its 0.5 s behind the notice.
        const auto event = backend.NextEvent(d, 0.5);
        struct winsize ws {};
        ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
        Report(report,
               Describe(event) + std::to_string(ws.ws_col) + "x" + std::to_string(ws.ws_row) + ";");
        backend.Shutdown();
      },
      script, 20, 60);
  ASSERT_TRUE(WIFEXITED(run.status));
  InputEvent z;
  z.ch = 'z';
  EXPECT_EQ(run.report, Describe(z) + "80x25;");
  EXPECT_NE(run.output.find("this one is"), std::string::npos);
  EXPECT_NE(run.output.find("60x20."), std::string::npos);
  EXPECT_NE(run.output.find("Please enlarge it, or start Vortanx"), std::string::npos);
}

// A larger terminal: the text screen in the middle, clicks in its own rows and columns.
TEST(TerminalBackend, LargerTerminalCentresTheTextScreen) {
  Script script;
  script.steps = {TypeStep("READY", "\x1b[<0;1;1M\x1b[<0;1;1m\x1b[<0;11;4M\x1b[<0;11;4m")};
  const PtyRun run = RunInPty(
      [](int report) {
        TerminalBackend backend;
        TextScreen text;
        text.Print("READY");
        Report(report, Describe(backend.NextEvent(Display{&text, nullptr}, 5)));
        backend.Shutdown();
      },
      script, 31, 100);
  ASSERT_TRUE(WIFEXITED(run.status));
  InputEvent click;
  click.kind = InputEvent::Kind::kClick;
  click.row = 1;
  click.col = 1;
  EXPECT_EQ(run.report, Describe(click));  // the click at 1,1 was outside the screen
  // Drawn from row 4, column 11 (the colour codes between).
  const std::size_t at = run.output.find("\x1b[4;11H");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(run.output.find("READY", at) - at, 40u);
}

}  // namespace
}  // namespace vortanx
