// The terminal backend on a real pseudo-terminal: a child process runs the backend; the test
// plays the terminal, reading what the backend writes and typing and answering queries.
#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>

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

// What the test's "terminal" does: answers and keys to type once some output has shown.
struct Script {
  std::string queryReply;   // sent when the DA1 query "ESC [ c" shows
  std::string typeAfter;    // when this output has shown ...
  std::string typed;        // ... these bytes are typed
  std::string signalAfter;  // when this output has shown ...
  int signal = 0;           // ... the child gets this signal
};

// Runs `body` in a child on a new pseudo-terminal of `rows` x `cols` with TERM=xterm-256color
// and a UTF-8 locale; `body` may write to the report pipe it is given.
PtyRun RunInPty(const std::function<void(int report)>& body, const Script& script, int rows = 25,
                int cols = 80) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::setenv("TERM", "xterm-256color", 1);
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
  bool replied = false, typed = false, signalled = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
    struct pollfd p {
      master, POLLIN, 0
    };
    if (::poll(&p, 1, 50) > 0) {
      char buf[65536];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;  // the child has ended (EIO)
      run.output.append(buf, static_cast<std::size_t>(n));
    }
    if (!replied && !script.queryReply.empty() && run.output.find("\x1b[c") != std::string::npos) {
      replied = ::write(master, script.queryReply.data(), script.queryReply.size()) > 0;
    }
    if (!typed && !script.typed.empty() && run.output.find(script.typeAfter) != std::string::npos) {
      typed = ::write(master, script.typed.data(), script.typed.size()) > 0;
    }
    if (!signalled && script.signal != 0 &&
        run.output.find(script.signalAfter) != std::string::npos) {
      signalled = ::kill(pid, script.signal) == 0;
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

TEST(TerminalBackend, DrawsTheScreenReadsInputAndRestores) {
  Script script;
  script.typeAfter = "READY";
  // A click on row 3, column 12, then Alt+U, Ctrl+X and a typed e-acute.
  script.typed = "\x1b[<0;12;3M\x1b[<0;12;3m\x1bu\x18\xc3\xa9";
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
  // Alternate screen and mouse reports on at the start, off again at the end.
  const std::size_t on = run.output.find(kAltScreenOn);
  const std::size_t mouseOn = run.output.find(kMouseOn);
  const std::size_t mouseOff = run.output.rfind(kMouseOff);
  const std::size_t off = run.output.rfind(kAltScreenOff);
  ASSERT_NE(on, std::string::npos);
  ASSERT_NE(mouseOn, std::string::npos);
  ASSERT_NE(mouseOff, std::string::npos);
  ASSERT_NE(off, std::string::npos);
  EXPECT_LT(on, mouseOn);
  EXPECT_LT(mouseOn, mouseOff);
  EXPECT_LT(mouseOff, off);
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
PtyRun GraphicsRun(const std::string& reply) {
  Script script;
  script.queryReply = reply;
  return RunInPty(
      [](int) {
        TerminalBackend backend;
        TextScreen text;
        text.Print("TEXT SCREEN");
        GraphicsScreen graphics;
        graphics.SelectMode(9);
        graphics.Line(0, 0, 639, 349, 14);
        backend.Present(Display{&text, nullptr});
        backend.Present(Display{&text, &graphics});
        backend.Present(Display{&text, nullptr});
        backend.Shutdown();
      },
      script);
}

TEST(TerminalBackend, SixelTerminalGetsASixelImage) {
  const PtyRun run = GraphicsRun("\x1b[?62;4;22c");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  GraphicsScreen graphics;
  graphics.SelectMode(9);
  graphics.Line(0, 0, 639, 349, 14);
  const std::size_t image = run.output.find("\x1b[1;1H" + EncodeSixel(graphics));
  ASSERT_NE(image, std::string::npos);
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
    script.signalAfter = "WAITING";
    script.signal = sig;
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
    EXPECT_NE(run.output.find(kAltScreenOff, mouseOff), std::string::npos);
  }
}

}  // namespace
}  // namespace vortanx
