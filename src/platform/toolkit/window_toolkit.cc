#include "platform/toolkit/window_toolkit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace vortanx {
namespace {

// Box-drawing characters of the PC code page: single and double line.
struct BoxChars {
  unsigned char h, v, tl, tr, bl, br;
};
constexpr BoxChars kSingle{196, 179, 218, 191, 192, 217};
constexpr BoxChars kDouble{205, 186, 201, 187, 200, 188};

// A box outline with its corners on the given cells.
void DrawBox(TextScreen& s, const BoxChars& b, int top, int left, int bottom, int right, int fg,
             int bg) {
  for (int c = left + 1; c < right; ++c) {
    s.Put(top, c, b.h, fg, bg);
    s.Put(bottom, c, b.h, fg, bg);
  }
  for (int r = top + 1; r < bottom; ++r) {
    s.Put(r, left, b.v, fg, bg);
    s.Put(r, right, b.v, fg, bg);
  }
  s.Put(top, left, b.tl, fg, bg);
  s.Put(top, right, b.tr, fg, bg);
  s.Put(bottom, left, b.bl, fg, bg);
  s.Put(bottom, right, b.br, fg, bg);
}

constexpr unsigned char kArrowUp = 24, kArrowDown = 25, kTrack = 176, kThumb = 219;
constexpr unsigned char kOptionDot = 7;

std::vector<std::string> SplitLines(std::string_view message) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const auto bar = message.find('|', start);
    lines.emplace_back(
        message.substr(start, bar == std::string_view::npos ? message.npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return lines;
}

std::string KeyName(const InputEvent& e) {
  switch (e.key) {
    case Key::kChar:
      return std::string(1, static_cast<char>(e.ch));
    case Key::kEnter:
      return "Enter";
    case Key::kTab:
      return "Tab";
    case Key::kShiftTab:
      return "ShiftTab";
    case Key::kEscape:
      return "Esc";
    case Key::kUp:
      return "Up";
    case Key::kDown:
      return "Down";
    case Key::kLeft:
      return "Left";
    case Key::kRight:
      return "Right";
    case Key::kHome:
      return "Home";
    case Key::kEnd:
      return "End";
    case Key::kPgUp:
      return "PgUp";
    case Key::kPgDn:
      return "PgDn";
    case Key::kBackspace:
      return "Backspace";
    case Key::kInsert:
      return "Insert";
    case Key::kDelete:
      return "Delete";
    case Key::kF10:
      return "F10";
    case Key::kAlt:
      return std::string("Alt+") + static_cast<char>(e.ch);
    case Key::kCtrl:
      return std::string(1, static_cast<char>(e.ch - 'A' + 1));
  }
  return "";
}

int KeyEventKind(const InputEvent& e) {
  switch (e.key) {
    case Key::kEnter:
      return kEventEnter;
    case Key::kTab:
      return kEventTab;
    case Key::kShiftTab:
      return kEventShiftTab;
    case Key::kEscape:
      return kEventEscape;
    case Key::kUp:
      return kEventUp;
    case Key::kDown:
      return kEventDown;
    case Key::kLeft:
      return kEventLeft;
    case Key::kRight:
      return kEventRight;
    case Key::kHome:
      return kEventHome;
    case Key::kEnd:
      return kEventEnd;
    case Key::kPgUp:
      return kEventPgUp;
    case Key::kPgDn:
      return kEventPgDn;
    case Key::kChar:
      return e.ch == ' ' ? kEventSpace : kEventNone;
    default:
      return kEventNone;
  }
}

}  // namespace

// ---------------------------------------------------------------- tables

void WindowToolkit::WindowToolkitReset() {
  windows_.clear();
  buttons_.fill(Button{});
  fields_.fill(EditField{});
  lastEvent_ = {};
  screen().ShowCursor(false);
}

void WindowToolkit::MenuReset() {
  menus_.fill(Menu{});
  menuChoice_ = {};
}

// ---------------------------------------------------------------- windows

WindowToolkit::Window* WindowToolkit::Current() {
  return windows_.empty() ? nullptr : &windows_.back();
}
const WindowToolkit::Window* WindowToolkit::Current() const {
  return windows_.empty() ? nullptr : &windows_.back();
}

WindowToolkit::Window* WindowToolkit::FindWindow(int id) {
  for (auto& w : windows_)
    if (w.id == id) return &w;
  return nullptr;
}

int WindowToolkit::CurrentWindow() const { return windows_.empty() ? 0 : windows_.back().id; }

void WindowToolkit::OpenWindow(int id, int top, int left, int bottom, int right, int printFg,
                               int printBg, int fillFg, int fillBg, int highlight, bool, bool, bool,
                               bool, int borderStyle, std::string_view title) {
  if (FindWindow(id)) CloseWindow(id);
  if (static_cast<int>(windows_.size()) >= kMaxWindows) throw std::length_error("too many windows");
  Window w;
  w.id = id;
  w.top = top;
  w.left = left;
  w.bottom = bottom;
  w.right = right;
  w.printFg = w.textFg = printFg;
  w.printBg = w.textBg = printBg;
  w.fillFg = fillFg;
  w.fillBg = fillBg;
  w.highlight = highlight;
  w.borderStyle = borderStyle;
  w.title = title;
  w.savedTop = std::max(1, top - 1);
  w.savedLeft = std::max(1, left - 1);
  w.savedBottom = std::min(TextScreen::kRows, bottom + 1);
  w.savedRight = std::min(TextScreen::kCols, right + 1);
  for (int r = w.savedTop; r <= w.savedBottom; ++r)
    for (int c = w.savedLeft; c <= w.savedRight; ++c) w.saved.push_back(screen().At(r, c));
  w.savedButtons.assign(buttons_.begin(), buttons_.end());
  w.savedFields.assign(fields_.begin(), fields_.end());
  windows_.push_back(std::move(w));
  DrawWindowFrame(windows_.back());
}

void WindowToolkit::DrawWindowFrame(const Window& w) {
  TextScreen& s = screen();
  for (int r = w.top; r <= w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) s.Put(r, c, ' ', w.fillFg, w.fillBg);
  if (w.borderStyle != 0) {
    const int t = w.top - 1;
    DrawBox(s, w.borderStyle == 2 ? kDouble : kSingle, t, w.left - 1, w.bottom + 1, w.right + 1,
            w.fillFg, w.fillBg);
    if (!w.title.empty()) {
      const std::string title = " " + w.title + " ";
      const int width = w.right - w.left + 1;
      const int start = w.left + std::max(0, (width - static_cast<int>(title.size())) / 2);
      for (std::size_t i = 0; i < title.size() && start + static_cast<int>(i) <= w.right; ++i)
        s.Put(t, start + static_cast<int>(i), static_cast<unsigned char>(title[i]), w.fillFg,
              w.fillBg);
    }
  }
}

void WindowToolkit::CloseWindow(int id) {
  auto forget = [&](int closed) {
    for (auto& b : buttons_)
      if (b.open && b.window == closed) b = Button{};
    for (auto& f : fields_)
      if (f.open && f.window == closed) f = EditField{};
  };
  while (!windows_.empty()) {
    const bool top = id == 0 || windows_.back().id == id;
    if (!top) {
      // A window under others is forgotten without restoring over the ones above it.
      auto it = std::find_if(windows_.begin(), windows_.end(),
                             [id](const Window& x) { return x.id == id; });
      if (it != windows_.end()) {
        forget(id);
        windows_.erase(it);
      }
      break;
    }
    const Window& w = windows_.back();
    std::size_t i = 0;
    for (int r = w.savedTop; r <= w.savedBottom; ++r)
      for (int c = w.savedLeft; c <= w.savedRight; ++c, ++i)
        screen().Put(r, c, w.saved[i].ch, w.saved[i].fg, w.saved[i].bg);
    // The windows below get back the buttons and fields they had when this one opened (a
    // window above may have reused their identifiers).
    std::copy(w.savedButtons.begin(), w.savedButtons.end(), buttons_.begin());
    std::copy(w.savedFields.begin(), w.savedFields.end(), fields_.begin());
    windows_.pop_back();
    auto stillOpen = [&](int window) { return window == 0 || FindWindow(window) != nullptr; };
    for (auto& b : buttons_)
      if (b.open && !stillOpen(b.window)) b = Button{};
    for (auto& f : fields_)
      if (f.open && !stillOpen(f.window)) f = EditField{};
    if (id != 0) break;
  }
  screen().ShowCursor(false);
}

void WindowToolkit::LocateInWindow(int row, int col) {
  Window* w = Current();
  if (!w) return;
  w->curRow = row;
  w->curCol = col;
}

void WindowToolkit::WindowTextColor(int fg, int bg) {
  Window* w = Current();
  if (!w) return;
  if (fg >= 0) w->textFg = fg;
  if (bg >= 0) w->textBg = bg;
}

void WindowToolkit::PrintInWindowNoBreak(std::string_view text) {
  Window* w = Current();
  if (!w) return;
  const int row = w->top + w->curRow - 1;
  if (row > w->bottom) return;
  for (unsigned char c : text) {
    const int col = w->left + w->curCol - 1;
    if (col > w->right) break;
    screen().Put(row, col, c, w->textFg, w->textBg);
    ++w->curCol;
  }
}

void WindowToolkit::PrintInWindow(std::string_view text, int style) {
  Window* w = Current();
  if (!w) return;
  const int width = w->right - w->left + 1;
  if (style == 4) w->curCol = std::max(1, (width - static_cast<int>(text.size())) / 2 + 1);
  PrintInWindowNoBreak(text);
  w->curRow += 1;
  w->curCol = 1;
}

void WindowToolkit::DrawBoxInWindow(int top, int left, int bottom, int right) {
  Window* w = Current();
  if (!w) return;
  const int t = w->top + top - 1, l = w->left + left - 1, b = w->top + bottom - 1,
            r = w->left + right - 1;
  DrawBox(screen(), kSingle, t, l, b, r, w->textFg, w->textBg);
}

// ---------------------------------------------------------------- buttons

void WindowToolkit::OpenButton(int id, int state, std::string_view text, int top, int left,
                               int kind, int bottom, int right) {
  if (id < 1 || id > kMaxButtons) throw std::out_of_range("button identifier");
  const Window* w = Current();
  const int top0 = w ? w->top - 1 : 0, left0 = w ? w->left - 1 : 0;
  Button b;
  b.open = true;
  b.window = w ? w->id : 0;
  b.state = state;
  b.text = text;
  b.kind = kind;
  b.top = top0 + top;
  b.left = left0 + left;
  switch (kind) {
    case kPushButton:
      // The text stands at the given column, framed by "< " before it and " >" after it.
      b.bottom = b.top;
      b.left -= 2;
      b.right = b.left + static_cast<int>(text.size()) + 3;
      break;
    case kCheckBox:
    case kOptionButton:
      b.bottom = b.top;
      b.right = b.left + static_cast<int>(text.size()) + 3;
      break;
    case kScrollBar:
      b.bottom = top0 + std::max(bottom, top + 2);
      b.right = b.left;
      break;
    default:
      b.bottom = top0 + std::max(bottom, top);
      b.right = left0 + std::max(right, left);
      break;
  }
  buttons_[id] = b;
  DrawButton(id, false);
}

void WindowToolkit::SetButtonState(int id, int state) {
  if (id < 1 || id > kMaxButtons || !buttons_[id].open) return;
  buttons_[id].state = state;
  DrawButton(id, false);
}

void WindowToolkit::ToggleButton(int id) {
  if (id < 1 || id > kMaxButtons || !buttons_[id].open) return;
  SetButtonState(id, buttons_[id].state == 2 ? 1 : 2);
}

int WindowToolkit::ButtonState(int id) const {
  if (id < 1 || id > kMaxButtons || !buttons_[id].open) return 0;
  return buttons_[id].state;
}

void WindowToolkit::CloseButton(int id) {
  if (id >= 1 && id <= kMaxButtons) buttons_[id] = Button{};
}

int WindowToolkit::WindowHighlight() const {
  const Window* w = Current();
  return w ? w->highlight : 15;
}

void WindowToolkit::DrawButton(int id, bool focused) {
  const Button& b = buttons_[id];
  if (!b.open) return;
  const Window* w = Current();
  const int fg = w ? w->printFg : 0, bg = w ? w->printBg : 7;
  const int hi = WindowHighlight();
  TextScreen& s = screen();
  auto put = [&](int col, std::string_view text, int f) {
    for (std::size_t i = 0; i < text.size(); ++i)
      s.Put(b.top, col + static_cast<int>(i), static_cast<unsigned char>(text[i]), f, bg);
  };
  switch (b.kind) {
    case kPushButton: {
      const bool lit = focused || b.state == 2;
      put(b.left, "< " + b.text + " >", lit ? hi : fg);
      break;
    }
    case kCheckBox:
      put(b.left, std::string(b.state == 2 ? "[X] " : "[ ] ") + b.text, focused ? hi : fg);
      break;
    case kOptionButton: {
      std::string mark = "( ) ";
      if (b.state == 2) mark[1] = static_cast<char>(kOptionDot);
      put(b.left, mark + b.text, focused ? hi : fg);
      break;
    }
    case kScrollBar: {
      const int trackTop = b.top + 1, trackBottom = b.bottom - 1;
      const int rows = trackBottom - trackTop + 1;
      const int thumb = rows <= 1
                            ? trackTop
                            : trackTop + static_cast<int>(std::nearbyint(
                                             (std::clamp(b.state, 1, 10) - 1) * (rows - 1) / 9.0));
      s.Put(b.top, b.left, kArrowUp, fg, bg);
      s.Put(b.bottom, b.left, kArrowDown, fg, bg);
      for (int r = trackTop; r <= trackBottom; ++r)
        s.Put(r, b.left, r == thumb ? kThumb : kTrack, fg, bg);
      break;
    }
    default:
      break;  // click areas are invisible
  }
}

void WindowToolkit::DrawButtons(int focusButton) {
  const int window = CurrentWindow();
  for (int id = 1; id <= kMaxButtons; ++id)
    if (buttons_[id].open && buttons_[id].window == window) DrawButton(id, id == focusButton);
}

// ---------------------------------------------------------------- edit fields

void WindowToolkit::OpenEditField(int id, std::string_view text, int row, int col, int fg, int bg,
                                  int visibleWidth, int maxLength) {
  if (id < 1 || id > kMaxEditFields) throw std::out_of_range("edit field identifier");
  const Window* w = Current();
  EditField f;
  f.open = true;
  f.window = w ? w->id : 0;
  f.text = std::string(text.substr(0, std::max(0, maxLength)));
  f.row = (w ? w->top - 1 : 0) + row;
  f.col = (w ? w->left - 1 : 0) + col;
  f.fg = fg;
  f.bg = bg;
  f.width = std::max(1, visibleWidth);
  f.maxLength = std::max(0, maxLength);
  // The insertion point starts after the text, so typing appends and Backspace erases.
  f.cursor = static_cast<int>(f.text.size());
  f.scroll = std::max(0, f.cursor - f.width + 1);
  fields_[id] = f;
  DrawEditField(fields_[id], false);
}

std::string WindowToolkit::EditFieldText(int id) const {
  if (id < 1 || id > kMaxEditFields || !fields_[id].open) return "";
  return fields_[id].text;
}

void WindowToolkit::CloseEditField(int id) {
  if (id == 0) {
    const int window = CurrentWindow();
    for (auto& f : fields_)
      if (f.open && f.window == window) f = EditField{};
  } else if (id >= 1 && id <= kMaxEditFields) {
    fields_[id] = EditField{};
  }
  screen().ShowCursor(false);
}

void WindowToolkit::DrawEditField(const EditField& f, bool active) {
  for (int i = 0; i < f.width; ++i) {
    const int at = f.scroll + i;
    const unsigned char ch = at < static_cast<int>(f.text.size()) ? f.text[at] : ' ';
    screen().Put(f.row, f.col + i, ch, f.fg, f.bg);
  }
  if (active) {
    screen().Locate(f.row, f.col + (f.cursor - f.scroll));
    screen().ShowCursor(true);
  }
}

// Applies an editing key to the active field; false when the key is not an editing key.
bool WindowToolkit::EditKey(EditField& f, const InputEvent& e) {
  const int len = static_cast<int>(f.text.size());
  switch (e.key) {
    case Key::kChar:
      if (insertMode_) {
        if (len >= f.maxLength) return true;  // the field is full: the character is refused
        f.text.insert(f.text.begin() + f.cursor, static_cast<char>(e.ch));
      } else if (f.cursor < len) {
        f.text[f.cursor] = static_cast<char>(e.ch);
      } else {
        if (len >= f.maxLength) return true;
        f.text += static_cast<char>(e.ch);
      }
      ++f.cursor;
      break;
    case Key::kLeft:
      f.cursor = std::max(0, f.cursor - 1);
      break;
    case Key::kRight:
      f.cursor = std::min(len, f.cursor + 1);
      break;
    case Key::kHome:
      f.cursor = 0;
      break;
    case Key::kEnd:
      f.cursor = len;
      break;
    case Key::kBackspace:
      if (f.cursor > 0) f.text.erase(--f.cursor, 1);
      break;
    case Key::kDelete:
      if (f.cursor < len) f.text.erase(f.cursor, 1);
      break;
    case Key::kInsert:
      insertMode_ = !insertMode_;
      break;
    default:
      return false;
  }
  // Keep the insertion point visible inside the field.
  f.cursor = std::min(f.cursor, static_cast<int>(f.text.size()));
  const int lastVisible = std::min(f.cursor, f.maxLength - 1);
  if (lastVisible < f.scroll) f.scroll = lastVisible;
  if (f.cursor - f.scroll >= f.width) f.scroll = f.cursor - f.width + 1;
  f.scroll = std::max(0, f.scroll);
  return true;
}

// ---------------------------------------------------------------- events

std::optional<WindowEvent> WindowToolkit::ClickEvent(int row, int col) {
  const int window = CurrentWindow();
  for (int id = 1; id <= kMaxEditFields; ++id) {
    EditField& f = fields_[id];
    if (f.open && f.window == window && row == f.row && col >= f.col && col < f.col + f.width) {
      f.cursor = std::min(static_cast<int>(f.text.size()), f.scroll + (col - f.col));
      WindowEvent e;
      e.kind = kEventEditField;
      e.editField = id;
      return e;
    }
  }
  for (int id = 1; id <= kMaxButtons; ++id) {
    const Button& b = buttons_[id];
    if (!b.open || b.window != window) continue;
    if (row < b.top || row > b.bottom || col < b.left || col > b.right) continue;
    WindowEvent e;
    e.kind = kEventButton;
    e.button = id;
    e.row = row - b.top + 1;
    e.col = col - b.left + 1;
    if (b.kind == kScrollBar) {
      const int trackRows = b.bottom - b.top - 1;
      if (row == b.top) {
        e.scroll = kScrollFirstArrow;
      } else if (row == b.bottom) {
        e.scroll = kScrollLastArrow;
      } else {
        const int along = row - b.top - 1;  // 0 .. trackRows-1
        e.scroll = trackRows <= 1
                       ? 1
                       : 1 + static_cast<int>(std::nearbyint(along * 9.0 / (trackRows - 1)));
      }
    }
    return e;
  }
  return std::nullopt;
}

WindowEvent WindowToolkit::DoWindowEvent(int focusButton, int activeEditField) {
  for (;;) {
    DrawButtons(focusButton);
    const int window = CurrentWindow();
    EditField* active = nullptr;
    for (int id = 1; id <= kMaxEditFields; ++id) {
      EditField& f = fields_[id];
      if (!f.open || f.window != window) continue;
      if (id == activeEditField) active = &f;
      DrawEditField(f, false);
    }
    if (active) {
      DrawEditField(*active, true);
    } else {
      screen().ShowCursor(false);
    }
    const InputEvent in = platform_.WaitKeyOrClick();
    WindowEvent e;
    if (in.kind == InputEvent::Kind::kClick) {
      auto click = ClickEvent(in.row, in.col);
      if (!click) continue;
      e = *click;
    } else {
      if (active && EditKey(*active, in)) continue;
      e.kind = KeyEventKind(in);
      if (e.kind == kEventNone) continue;
    }
    screen().ShowCursor(false);
    lastEvent_ = e;
    return e;
  }
}

// ---------------------------------------------------------------- alert box

int WindowToolkit::AlertBox(int style, std::string_view message, int top, int left, int bottom,
                            int right, std::string_view button1, std::string_view button2,
                            std::string_view button3) {
  std::vector<std::string> labels;
  for (auto b : {button1, button2, button3})
    if (!b.empty()) labels.emplace_back(b);
  if (labels.empty()) labels.emplace_back("OK");

  // The alert keeps the caller's buttons and fields: it saves and restores them around itself.
  const auto savedButtons = buttons_;
  const auto savedFields = fields_;
  const int alertId = 99;
  OpenWindow(alertId, top, left, bottom, right, 15, 1, 15, 1, 14, false, false, false, true, 2, "");
  LocateInWindow(1, 1);
  for (const auto& line : SplitLines(message)) {
    if (style == 4) {
      PrintInWindow(line, 4);
    } else {
      // A margin of one column where the line leaves room for it.
      LocateInWindow(CurrentWindowRow(), static_cast<int>(line.size()) < right - left + 1 ? 2 : 1);
      PrintInWindow(line, 1);
    }
  }
  const int width = right - left + 1;
  int total = 0;
  for (const auto& l : labels) total += static_cast<int>(l.size()) + 4;
  const int gap = std::max(1, (width - total) / (static_cast<int>(labels.size()) + 1));
  int col = gap + 1;
  const int row = bottom - top + 1;
  for (auto& b : buttons_) b = Button{};
  for (auto& f : fields_) f = EditField{};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    OpenButton(static_cast<int>(i) + 1, 1, labels[i], row, col + 2, kPushButton);
    col += static_cast<int>(labels[i].size()) + 4 + gap;
  }
  const int count = static_cast<int>(labels.size());
  int focus = 1, chosen = -1;
  while (chosen < 0) {
    const WindowEvent e = DoWindowEvent(focus, 0);
    switch (e.kind) {
      case kEventButton:
        chosen = e.button;
        break;
      case kEventEnter:
      case kEventSpace:
        chosen = focus;
        break;
      case kEventTab:
      case kEventRight:
        focus = focus % count + 1;
        break;
      case kEventShiftTab:
      case kEventLeft:
        focus = (focus + count - 2) % count + 1;
        break;
      case kEventEscape: {
        chosen = 0;
        for (int i = 0; i < count; ++i)
          if (labels[i] == "CANCEL") chosen = i + 1;
        break;
      }
      default:
        break;
    }
  }
  CloseWindow(alertId);
  buttons_ = savedButtons;
  fields_ = savedFields;
  return chosen;
}

int WindowToolkit::CurrentWindowRow() const {
  const Window* w = Current();
  return w ? w->curRow : 1;
}

// ---------------------------------------------------------------- menu bar

void WindowToolkit::SetMenuItem(int menu, int item, int state, std::string_view text,
                                int accessPos) {
  if (menu < 1 || menu > kMaxMenus || item < 0 || item > kMaxMenuItems)
    throw std::out_of_range("menu item");
  MenuItem& m = menus_[menu].items[item];
  m.defined = true;
  m.state = state;
  m.text = text;
  m.accessPos = accessPos;
}

void WindowToolkit::MenuShortcutKey(int menu, int item, int keyCode) {
  if (menu < 1 || menu > kMaxMenus || item < 0 || item > kMaxMenuItems) return;
  menus_[menu].items[item].shortcut = keyCode;
}

void WindowToolkit::MenuColors(int barFg, int barBg, int accessFg, int disabledFg, int selectedFg,
                               int selectedBg, int selectedAccessFg) {
  const int c[7] = {barFg, barBg, accessFg, disabledFg, selectedFg, selectedBg, selectedAccessFg};
  std::copy(std::begin(c), std::end(c), menuColors_);
}

void WindowToolkit::MenuLayout() {
  int col = 3;
  for (int m = 1; m <= kMaxMenus; ++m) {
    if (!menus_[m].items[0].defined) continue;
    menus_[m].barCol = col;
    col += static_cast<int>(menus_[m].items[0].text.size()) + 4;
  }
}

char WindowToolkit::AccessKey(const MenuItem& item) const {
  if (item.accessPos < 1 || item.accessPos > static_cast<int>(item.text.size())) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(item.text[item.accessPos - 1])));
}

void WindowToolkit::DrawMenuTitle(int menu, bool selected) {
  const MenuItem& t = menus_[menu].items[0];
  const int fg = selected ? menuColors_[4] : menuColors_[0];
  const int bg = selected ? menuColors_[5] : menuColors_[1];
  const int key = selected ? menuColors_[6] : menuColors_[2];
  const int col = menus_[menu].barCol;
  screen().Put(1, col - 1, ' ', fg, bg);
  for (std::size_t i = 0; i < t.text.size(); ++i)
    screen().Put(1, col + static_cast<int>(i), static_cast<unsigned char>(t.text[i]),
                 static_cast<int>(i) + 1 == t.accessPos ? key : fg, bg);
  screen().Put(1, col + static_cast<int>(t.text.size()), ' ', fg, bg);
}

void WindowToolkit::DrawMenuBar() {
  for (int c = 1; c <= TextScreen::kCols; ++c)
    screen().Put(1, c, ' ', menuColors_[0], menuColors_[1]);
  for (int m = 1; m <= kMaxMenus; ++m)
    if (menus_[m].items[0].defined) DrawMenuTitle(m, false);
}

int WindowToolkit::MenuAtColumn(int col) const {
  for (int m = 1; m <= kMaxMenus; ++m) {
    const MenuItem& t = menus_[m].items[0];
    if (t.defined && col >= menus_[m].barCol - 1 &&
        col <= menus_[m].barCol + static_cast<int>(t.text.size()))
      return m;
  }
  return 0;
}

int WindowToolkit::ItemCount(int menu) const {
  int n = 0;
  for (int i = 1; i <= kMaxMenuItems; ++i)
    if (menus_[menu].items[i].defined) n = i;
  return n;
}

void WindowToolkit::DrawPulldown(int menu, int selectedItem) {
  const Menu& m = menus_[menu];
  const int n = ItemCount(menu);
  int width = 0;
  for (int i = 1; i <= n; ++i) width = std::max(width, static_cast<int>(m.items[i].text.size()));
  width += 2;
  const int left = m.barCol - 1, right = left + width + 1, top = 2, bottom = top + n + 1;
  const int fg = menuColors_[0], bg = menuColors_[1];
  TextScreen& s = screen();
  DrawBox(s, kSingle, top, left, bottom, right, fg, bg);
  for (int i = 1; i <= n; ++i) {
    const MenuItem& it = m.items[i];
    const int row = top + i;
    if (it.text == "-") {
      s.Put(row, left, 195, fg, bg);
      for (int c = left + 1; c < right; ++c) s.Put(row, c, kSingle.h, fg, bg);
      s.Put(row, right, 180, fg, bg);
      continue;
    }
    const bool sel = i == selectedItem;
    const int f = it.state == 0 ? menuColors_[3] : sel ? menuColors_[4] : fg;
    const int b = sel ? menuColors_[5] : bg;
    const int k = it.state == 0 ? menuColors_[3] : sel ? menuColors_[6] : menuColors_[2];
    s.Put(row, left, kSingle.v, fg, bg);
    s.Put(row, right, kSingle.v, fg, bg);
    for (int c = left + 1; c < right; ++c) s.Put(row, c, ' ', f, b);
    for (std::size_t j = 0; j < it.text.size(); ++j)
      s.Put(row, left + 2 + static_cast<int>(j), static_cast<unsigned char>(it.text[j]),
            static_cast<int>(j) + 1 == it.accessPos ? k : f, b);
  }
}

bool WindowToolkit::RunMenu(int menu) {
  TextScreen& s = screen();
  std::vector<Cell> saved;
  int savedLeft = 0, savedRight = 0, savedBottom = 0;
  auto save = [&](int m) {
    const int n = ItemCount(m);
    int width = 0;
    for (int i = 1; i <= n; ++i)
      width = std::max(width, static_cast<int>(menus_[m].items[i].text.size()));
    savedLeft = std::max(1, menus_[m].barCol - 1);
    savedRight = std::min(TextScreen::kCols, savedLeft + width + 3);
    savedBottom = std::min(TextScreen::kRows, 2 + n + 1);
    saved.clear();
    for (int r = 2; r <= savedBottom; ++r)
      for (int c = savedLeft; c <= savedRight; ++c) saved.push_back(s.At(r, c));
  };
  auto restore = [&] {
    std::size_t i = 0;
    for (int r = 2; r <= savedBottom; ++r)
      for (int c = savedLeft; c <= savedRight; ++c, ++i)
        s.Put(r, c, saved[i].ch, saved[i].fg, saved[i].bg);
    saved.clear();
  };
  auto selectable = [&](int m, int i) {
    const MenuItem& it = menus_[m].items[i];
    return it.defined && it.text != "-" && it.state != 0;
  };
  auto firstItem = [&](int m) {
    for (int i = 1; i <= ItemCount(m); ++i)
      if (selectable(m, i)) return i;
    return 0;
  };
  auto neighbourMenu = [&](int m, int step) {
    for (int k = 0; k < kMaxMenus; ++k) {
      m = (m - 1 + step + kMaxMenus) % kMaxMenus + 1;
      if (menus_[m].items[0].defined) return m;
    }
    return m;
  };

  int item = firstItem(menu);
  auto open = [&](int m) {
    save(m);
    DrawMenuTitle(m, true);
    DrawPulldown(m, item);
  };
  auto close = [&](int m) {
    restore();
    DrawMenuTitle(m, false);
  };
  open(menu);
  for (;;) {
    const InputEvent in = platform_.WaitKeyOrClick();
    if (in.kind == InputEvent::Kind::kClick) {
      const int n = ItemCount(menu);
      if (in.row == 1) {
        const int m = MenuAtColumn(in.col);
        if (m == menu) continue;
        close(menu);
        if (m == 0) return false;
        menu = m;
        item = firstItem(menu);
        open(menu);
        continue;
      }
      const int i = in.row - 2;
      if (i >= 1 && i <= n && in.col >= savedLeft && in.col <= savedRight) {
        if (!selectable(menu, i)) continue;
        close(menu);
        menuChoice_ = {menu, i};
        return true;
      }
      close(menu);
      return false;
    }
    switch (in.key) {
      case Key::kEscape:
      case Key::kF10:
        close(menu);
        return false;
      case Key::kUp:
      case Key::kDown: {
        const int n = ItemCount(menu);
        const int step = in.key == Key::kUp ? -1 : 1;
        for (int k = 0, i = item; k < n; ++k) {
          i = (i - 1 + step + n) % n + 1;
          if (selectable(menu, i)) {
            item = i;
            break;
          }
        }
        DrawPulldown(menu, item);
        break;
      }
      case Key::kLeft:
      case Key::kRight: {
        close(menu);
        menu = neighbourMenu(menu, in.key == Key::kLeft ? -1 : 1);
        item = firstItem(menu);
        open(menu);
        break;
      }
      case Key::kEnter:
        if (item == 0) break;
        close(menu);
        menuChoice_ = {menu, item};
        return true;
      case Key::kChar:
      case Key::kAlt: {
        const char k = static_cast<char>(std::toupper(in.ch));
        if (in.key == Key::kAlt) {
          for (int m = 1; m <= kMaxMenus; ++m) {
            if (menus_[m].items[0].defined && AccessKey(menus_[m].items[0]) == k && m != menu) {
              close(menu);
              menu = m;
              item = firstItem(menu);
              open(menu);
              break;
            }
          }
          break;
        }
        for (int i = 1; i <= ItemCount(menu); ++i) {
          if (selectable(menu, i) && AccessKey(menus_[menu].items[i]) == k) {
            close(menu);
            menuChoice_ = {menu, i};
            return true;
          }
        }
        break;
      }
      default:
        break;
    }
  }
}

std::string WindowToolkit::MenuKeyRead() {
  const InputEvent in = platform_.WaitKeyOrClick();
  if (in.kind == InputEvent::Kind::kClick) {
    if (in.row != 1) return "";
    const int m = MenuAtColumn(in.col);
    if (m == 0) return "";
    return RunMenu(m) ? "menu" : "";
  }
  if (in.key == Key::kF10) {
    for (int m = 1; m <= kMaxMenus; ++m)
      if (menus_[m].items[0].defined) return RunMenu(m) ? "menu" : "";
    return "";
  }
  if (in.key == Key::kAlt) {
    for (int m = 1; m <= kMaxMenus; ++m)
      if (menus_[m].items[0].defined && AccessKey(menus_[m].items[0]) == static_cast<char>(in.ch))
        return RunMenu(m) ? "menu" : "";
    return "";
  }
  const int code = in.key == Key::kCtrl ? in.ch - 'A' + 1 : in.key == Key::kChar ? in.ch : -1;
  if (code > 0) {
    for (int m = 1; m <= kMaxMenus; ++m)
      for (int i = 0; i <= kMaxMenuItems; ++i)
        if (menus_[m].items[i].defined && menus_[m].items[i].shortcut == code) {
          menuChoice_ = {m, i};
          return "menu";
        }
  }
  return KeyName(in);
}

}  // namespace vortanx
