#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/curses_include.h"

namespace vortanx {
namespace {

constexpr char32_t kEsc = 0x1B;

InputEvent KeyEvent(Key key, unsigned char ch = 0) {
  InputEvent e;
  e.key = key;
  e.ch = ch;
  return e;
}

InputEvent ClickEvent(int row, int col) {
  InputEvent e;
  e.kind = InputEvent::Kind::kClick;
  e.row = row;
  e.col = col;
  return e;
}

Decoded Use(std::size_t used, std::optional<InputEvent> event = std::nullopt) {
  return Decoded{used, event};
}

std::optional<InputEvent> FromKeyCode(char32_t code) {
  switch (code) {
    case KEY_ENTER:
      return KeyEvent(Key::kEnter);
    case KEY_BTAB:
      return KeyEvent(Key::kShiftTab);
    case KEY_UP:
      return KeyEvent(Key::kUp);
    case KEY_DOWN:
      return KeyEvent(Key::kDown);
    case KEY_LEFT:
      return KeyEvent(Key::kLeft);
    case KEY_RIGHT:
      return KeyEvent(Key::kRight);
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return KeyEvent(Key::kHome);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return KeyEvent(Key::kEnd);
    case KEY_PPAGE:
    case KEY_A3:
      return KeyEvent(Key::kPgUp);
    case KEY_NPAGE:
    case KEY_C3:
      return KeyEvent(Key::kPgDn);
    case KEY_BACKSPACE:
      return KeyEvent(Key::kBackspace);
    case KEY_IC:
      return KeyEvent(Key::kInsert);
    case KEY_DC:
      return KeyEvent(Key::kDelete);
    case KEY_F(1):
      return KeyEvent(Key::kF1);
    case KEY_F(10):
      return KeyEvent(Key::kF10);
    default:
      return std::nullopt;
  }
}

// A plain character (not Escape).
std::optional<InputEvent> FromChar(char32_t c) {
  if (c == '\r' || c == '\n') return KeyEvent(Key::kEnter);
  if (c == '\t') return KeyEvent(Key::kTab);
  if (c == 0x7F || c == 0x08) return KeyEvent(Key::kBackspace);
  if (c >= 1 && c <= 26) return KeyEvent(Key::kCtrl, static_cast<unsigned char>('A' + c - 1));
  const unsigned char code = UnicodeToCp437(c);
  if (code == 0) return std::nullopt;
  return KeyEvent(Key::kChar, code);
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

// A character key sent with its modifiers as numbers: "code;mod" (or "mod;code" when
// `modFirst`), mod being 1 + 1 (Shift) + 2 (Alt) + 4 (Ctrl). Alt with a letter or digit is
// the Alt key; Ctrl with a letter the Ctrl key; a plain or shifted character itself.
std::optional<InputEvent> ModifiedKey(const std::string& params, bool modFirst = false) {
  int v[2] = {0, 1};
  int k = 0;
  for (char c : params) {
    if (c == ';') {
      if (++k > 1) return std::nullopt;
      v[k] = 0;
    } else if (c >= '0' && c <= '9') {
      v[k] = v[k] * 10 + (c - '0');
      if (v[k] > 0x10FFFF) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  const int code = modFirst ? v[1] : v[0];
  const int mods = (modFirst ? v[0] : v[1]) - 1;
  if (mods < 0 || code <= 0) return std::nullopt;
  const bool alt = (mods & 2) != 0, ctrl = (mods & 4) != 0;
  const char32_t c = static_cast<char32_t>(code);
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const unsigned char upper = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (alt && !ctrl && (letter || IsDigit(c))) return KeyEvent(Key::kAlt, upper);
  if (ctrl && !alt && letter) return KeyEvent(Key::kCtrl, upper);
  if (alt || ctrl) return std::nullopt;
  if (c == 27) return KeyEvent(Key::kEscape);
  if (c == 13) return KeyEvent(Key::kEnter);
  if (c == 9) return KeyEvent((mods & 1) ? Key::kShiftTab : Key::kTab);
  if (c == 127) return KeyEvent(Key::kBackspace);
  return FromChar(c);
}

// The key of a CSI sequence "ESC [ params final" or an SS3 sequence "ESC O final".
std::optional<InputEvent> FromSequence(bool ss3, const std::string& params, char32_t final) {
  switch (final) {
    case 'A':
      return KeyEvent(Key::kUp);
    case 'B':
      return KeyEvent(Key::kDown);
    case 'C':
      return KeyEvent(Key::kRight);
    case 'D':
      return KeyEvent(Key::kLeft);
    case 'H':
      return KeyEvent(Key::kHome);
    case 'P':
      // F1: "ESC O P" (xterm), or "ESC [ 1 ; mod P" with a modifier.
      return ss3 || !params.empty() ? std::optional(KeyEvent(Key::kF1)) : std::nullopt;
    case 'u':
      // A key with modifiers in the "CSI code ; mod u" form (tmux's extended keys, kitty).
      return ss3 ? std::nullopt : ModifiedKey(params);
    case 'F':
      return KeyEvent(Key::kEnd);
    case 'Z':
      return ss3 ? std::nullopt : std::optional(KeyEvent(Key::kShiftTab));
    case 'M':
      return ss3 ? std::optional(KeyEvent(Key::kEnter)) : std::nullopt;
    case '~': {
      // The key number is the first parameter; a modifier may follow after ';'.
      int n = 0;
      for (char c : params) {
        if (c == ';') break;
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
      }
      switch (n) {
        case 1:
        case 7:
          return KeyEvent(Key::kHome);
        case 2:
          return KeyEvent(Key::kInsert);
        case 3:
          return KeyEvent(Key::kDelete);
        case 4:
        case 8:
          return KeyEvent(Key::kEnd);
        case 5:
          return KeyEvent(Key::kPgUp);
        case 6:
          return KeyEvent(Key::kPgDn);
        case 11:
          return KeyEvent(Key::kF1);
        case 21:
          return KeyEvent(Key::kF10);
        case 27:
          // "CSI 27 ; mod ; code ~": a key with modifiers (xterm's modifyOtherKeys, tmux's
          // extended keys).
          return ModifiedKey(
              params.substr(params.find(';') == std::string::npos ? params.size()
                                                                  : params.find(';') + 1),
              true);
        default:
          return std::nullopt;
      }
    }
    default:
      return std::nullopt;
  }
}

// An SGR mouse report "b;col;row" ended by 'M' (press) or 'm' (release).
std::optional<InputEvent> FromSgrMouse(const std::string& params, char32_t final) {
  int v[3] = {0, 0, 0};
  int k = 0;
  for (char c : params) {
    if (c == ';') {
      if (++k > 2) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      v[k] = v[k] * 10 + (c - '0');
      if (v[k] > 100000) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (k != 2 || final != 'M') return std::nullopt;
  const int button = v[0];
  // The left button pressed: no motion (32), wheel (64) or extra-button (128) flags; the
  // modifier bits (4, 8, 16) are allowed.
  if ((button & 3) != 0 || (button & (32 | 64 | 128)) != 0) return std::nullopt;
  if (v[1] < 1 || v[2] < 1) return std::nullopt;
  return ClickEvent(v[2], v[1]);
}

Decoded DecodeEscape(std::span<const RawInput> in, bool complete) {
  if (in.size() == 1) {
    if (!complete) return Use(0);
    return Use(1, KeyEvent(Key::kEscape));
  }
  const RawInput& second = in[1];
  if (second.keyCode) {
    // Escape before a decoded key: Alt with that key, taken as the key.
    return Use(2, FromKeyCode(second.value));
  }
  const char32_t c = second.value;
  // Escape followed at once by Escape or a control key (Enter, Ctrl+X, ...): two key presses.
  if (c < 0x20 || c == 0x7F) return Use(1, KeyEvent(Key::kEscape));
  if (c == '[' || c == 'O') {
    const bool ss3 = c == 'O';
    if (!ss3 && in.size() >= 3 && !in[2].keyCode && in[2].value == 'M') {
      // X10 mouse report: ESC [ M button col row, each plus 32.
      if (in.size() < 6) return complete ? Use(in.size()) : Use(0);
      const int button = static_cast<int>(in[3].value) - 32;
      const int col = static_cast<int>(in[4].value) - 32;
      const int row = static_cast<int>(in[5].value) - 32;
      if ((button & 3) == 0 && (button & (32 | 64)) == 0 && row >= 1 && col >= 1) {
        return Use(6, ClickEvent(row, col));
      }
      return Use(6);
    }
    // CSI: optional '<' or '?', parameter bytes (digits, ';'), then a final byte.
    std::size_t i = 2;
    bool sgrMouse = false;
    if (!ss3 && i < in.size() && !in[i].keyCode && in[i].value == '<') {
      sgrMouse = true;
      ++i;
    }
    std::string params;
    // Other parameter bytes ('?', '>', ...) and intermediate bytes ('$', ' ', ...) belong to
    // the terminal's replies to a query (a late answer, say), never to a key: the whole
    // sequence is dropped.
    bool reply = false;
    for (; i < in.size(); ++i) {
      if (in[i].keyCode) return Use(i);  // broken sequence: drop what came before the key
      const char32_t b = in[i].value;
      if (IsDigit(b) || b == ';') {
        if (params.size() > 64) return Use(i + 1);
        params += static_cast<char>(b);
        continue;
      }
      if (!ss3 && b >= 0x20 && b <= 0x3F) {
        if (params.size() > 64) return Use(i + 1);
        reply = true;
        params += '?';
        continue;
      }
      if (b >= 0x40 && b <= 0x7E) {
        if (reply) return Use(i + 1);
        if (sgrMouse) return Use(i + 1, FromSgrMouse(params, b));
        return Use(i + 1, FromSequence(ss3, params, b));
      }
      return Use(i + 1);  // not a sequence we know: drop it
    }
    if (!complete) return Use(0);
    // Cut off: Alt+O when nothing followed the O, else dropped.
    if (in.size() == 2 && ss3) return Use(2, KeyEvent(Key::kAlt, 'O'));
    return Use(in.size());
  }
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c)) {
    const char32_t upper = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    return Use(2, KeyEvent(Key::kAlt, static_cast<unsigned char>(upper)));
  }
  // Alt with anything else has no use in the program.
  return Use(2);
}

}  // namespace

Decoded DecodeInput(std::span<const RawInput> in, bool complete) {
  if (in.empty()) return Use(0);
  const RawInput& first = in[0];
  if (first.keyCode) return Use(1, FromKeyCode(first.value));
  if (first.value == kEsc) return DecodeEscape(in, complete);
  return Use(1, FromChar(first.value));
}

}  // namespace vortanx

namespace vortanx {

namespace {

// "a;b;c" as numbers; empty when a part is not a number.
std::vector<int> Numbers(const std::string& params) {
  std::vector<int> out;
  int v = 0;
  bool digits = false;
  for (char c : params) {
    if (c == ';') {
      if (!digits) return {};
      out.push_back(v);
      v = 0;
      digits = false;
    } else {
      if (v > 100000) return {};
      v = v * 10 + (c - '0');
      digits = true;
    }
  }
  if (!digits) return {};
  out.push_back(v);
  return out;
}

}  // namespace

QueryReplies SplitQueryReplies(std::span<const RawInput> in) {
  QueryReplies out;
  auto isChar = [&](std::size_t i, char32_t c) {
    return i < in.size() && !in[i].keyCode && in[i].value == c;
  };
  auto isDigitAt = [&](std::size_t i) {
    return i < in.size() && !in[i].keyCode && in[i].value >= '0' && in[i].value <= '9';
  };
  std::size_t i = 0;
  while (i < in.size()) {
    if (isChar(i, 0x1B) && isChar(i + 1, '_') && isChar(i + 2, 'G')) {
      // Kitty graphics reply: ESC _ G ... ESC \ ; "OK" after the ';' is the answer.
      std::size_t j = i + 3;
      std::string body;
      while (j < in.size() && !(isChar(j, 0x1B) && isChar(j + 1, '\\'))) {
        if (!in[j].keyCode && in[j].value < 0x80) body += static_cast<char>(in[j].value);
        ++j;
      }
      if (j < in.size()) {
        const std::size_t semi = body.find(';');
        if (semi != std::string::npos && body.compare(semi + 1, 2, "OK") == 0)
          out.kittyReplied = true;
        i = j + 2;
        continue;
      }
    }
    if (isChar(i, 0x1B) && isChar(i + 1, 'P')) {
      // A DCS reply, up to its ESC \ : XTVERSION (">|" and the text) or XTGETTCAP ("1+r" and
      // name=value in hexadecimal; "0+r" for a name the terminal does not know).
      std::size_t j = i + 2;
      std::string body;
      while (j < in.size() && !(isChar(j, 0x1B) && isChar(j + 1, '\\'))) {
        if (!in[j].keyCode && in[j].value < 0x80) body += static_cast<char>(in[j].value);
        ++j;
      }
      if (j < in.size()) {
        if (body.rfind(">|", 0) == 0) out.terminalVersion = body.substr(2);
        const std::string colours = "1+r636F6C6F7273=";
        if (body.size() > colours.size() &&
            std::equal(colours.begin(), colours.end(), body.begin(),
                       [](char a, char b) { return std::toupper(a) == std::toupper(b); })) {
          const std::string hex = body.substr(colours.size());
          int v = 0;
          for (std::size_t k = 0; k + 1 < hex.size() && v < 100000000; k += 2) {
            const int c = static_cast<int>(std::strtol(hex.substr(k, 2).c_str(), nullptr, 16));
            if (c < '0' || c > '9') break;
            v = v * 10 + (c - '0');
          }
          out.terminalColours = v;
        }
        i = j + 2;
        continue;
      }
    }
    if (isChar(i, 0x1B) && isChar(i + 1, '[')) {
      // A CSI reply: ESC [ [?] digits and ';' [$] final.
      std::size_t j = i + 2;
      const bool question = isChar(j, '?');
      if (question) ++j;
      std::string params;
      while (isDigitAt(j) || isChar(j, ';')) params += static_cast<char>(in[j++].value);
      const bool dollar = isChar(j, '$');
      if (dollar) ++j;
      const std::vector<int> v = Numbers(params);
      bool taken = true;
      if (question && !dollar && isChar(j, 'c')) {
        out.deviceAttributesSeen = true;
        out.deviceAttributes = "\x1b[?" + params + "c";
      } else if (question && dollar && isChar(j, 'y') && v.size() == 2) {
        if (v[0] == 80) out.sixelScrollingMode = v[1];  // DECRPM of DECSDM
      } else if (question && !dollar && isChar(j, 'S') && v.size() >= 3) {
        // XTSMGRAPHICS; a refusal may name another item (mlterm answers "1;3;0").
        if (v.size() == 4 && v[0] == 2 && v[1] == 0)
          out.maxImageWidth = v[2], out.maxImageHeight = v[3];
      } else if (!question && !dollar && isChar(j, 't') && v.size() == 3 &&
                 (v[0] == 4 || v[0] == 6)) {
        if (v[0] == 4) out.windowHeight = v[1], out.windowWidth = v[2];
        if (v[0] == 6) out.cellHeight = v[1], out.cellWidth = v[2];
      } else {
        taken = false;
      }
      if (taken) {
        i = j + 1;
        continue;
      }
    }
    out.rest.push_back(in[i]);
    ++i;
  }
  return out;
}

}  // namespace vortanx
