/*
 * Runs text-mode dialogs: a stack of windows, each holding buttons and edit fields, and a wait
 * loop that turns keys and clicks into window events. Windows lie in windows_ with the current one
 * last. Controls lie in two tables indexed by identifier, each entry tagged with its window's id
 * and holding screen coordinates, so drawing and hit-testing skip entries of other windows.
 * Opening a window saves the screen and both tables, and closing the top one puts them back.
 * Events only report what happened: the caller changes button states and passes the new focus or
 * active field with its next wait.
 */
#include "platform/toolkit/window_toolkit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vortanx {
namespace {

constexpr unsigned char kArrowUp = 24, kArrowDown = 25, kTrack = 176, kThumb = 219;
constexpr unsigned char kOptionDot = 7;

// Space is the one character that has an event of its own. Whatever gives kEventNone here is
// ignored by WaitWindowEvent, or becomes kEventOtherKey when any key will do.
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
  // Only the tables are emptied. The cells under the windows are not put back, unlike with
  // CloseWindow(0).
  windows_.clear();
  buttons_.fill(Button{});
  fields_.fill(EditField{});
  screen().ShowCursor(false);
}

// ---------------------------------------------------------------- windows

WindowToolkit::Window* WindowToolkit::Current() {
  // The pointer refers into windows_, so do not keep it across a call that opens or closes a
  // window.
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

// The 0 for "no window" matches the window number given to controls opened on the bare screen, so
// the same comparison finds those too.
int WindowToolkit::CurrentWindow() const { return windows_.empty() ? 0 : windows_.back().id; }

void WindowToolkit::OpenWindow(int id, int top, int left, int bottom, int right, int printFg,
                               int printBg, int fillFg, int fillBg, int highlight, bool, bool, bool,
                               bool, int borderStyle, std::string_view title) {
  // Closing an open window of the same id first keeps ids unique in the stack. It also comes
  // before the limit check, so reopening an id works when the stack is full. Id 0 is taken:
  // CloseWindow reads it as "all windows" and the controls read it as "no window".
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
  // The given rectangle is the inside of the window, and the border lies one cell further out.
  // Rows 5-10 and columns 10-30 therefore save rows 4-11 and columns 9-31. This must happen before
  // DrawWindowFrame, or the window would save its own picture.
  w.under = SavedArea(screen(), top - 1, left - 1, bottom + 1, right + 1);
  // The bottom row is saved separately because the wait loop writes its hint there, wherever the
  // window stands.
  w.hint = SavedArea(screen(), TextScreen::kRows, 1, TextScreen::kRows, TextScreen::kCols);
  // Both tables are saved whole, not just one window's entries, because the new window may reuse
  // any identifier.
  w.savedButtons.assign(buttons_.begin(), buttons_.end());
  w.savedFields.assign(fields_.begin(), fields_.end());
  windows_.push_back(std::move(w));
  // The frame is drawn from the stored window, since w has been moved from.
  DrawWindowFrame(windows_.back());
}

void WindowToolkit::DrawWindowFrame(const Window& w) {
  TextScreen& s = screen();
  for (int r = w.top; r <= w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) s.Put(r, c, ' ', w.fillFg, w.fillBg);
  // Style 0 draws no border and so no title either, style 2 draws a double line and other values a
  // single one.
  if (w.borderStyle != 0) {
    const int t = w.top - 1;
    DrawBox(s, w.borderStyle == 2 ? kDoubleLine : kSingleLine, t, w.left - 1, w.bottom + 1,
            w.right + 1, w.fillFg, w.fillBg);
    if (!w.title.empty()) {
      const std::string title = " " + w.title + " ";
      const int width = w.right - w.left + 1;
      // Centres the title with its two added blanks: "Plot" takes 6 cells, so in a window 20 wide
      // it starts 7 cells after left. A title wider than the window starts at left and is cut at
      // the right edge.
      const int start = w.left + std::max(0, (width - static_cast<int>(title.size())) / 2);
      for (std::size_t i = 0; i < title.size() && start + static_cast<int>(i) <= w.right; ++i)
        s.Put(t, start + static_cast<int>(i), static_cast<unsigned char>(title[i]), w.fillFg,
              w.fillBg);
    }
  }
}

void WindowToolkit::CloseWindow(int id) {
  // Used only for a window below the top. The top window's controls go when the saved tables are
  // copied back.
  auto forget = [&](int closed) {
    for (auto& b : buttons_)
      if (b.open && b.window == closed) b = Button{};
    for (auto& f : fields_)
      if (f.open && f.window == closed) f = EditField{};
  };
  // Id 0 pops windows until the stack is empty, another id removes at most one. An id that isn't
  // open changes neither the windows nor the tables.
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
    // w refers to the last element of windows_, so everything needed from it is copied out before
    // pop_back. Copying the tables back also undoes changes made to the controls of lower windows
    // while this one was open.
    const Window& w = windows_.back();
    w.hint.Restore(screen());
    w.under.Restore(screen());
    // The windows below get back the buttons and fields they had when this one opened (a
    // window above may have reused their identifiers).
    std::copy(w.savedButtons.begin(), w.savedButtons.end(), buttons_.begin());
    std::copy(w.savedFields.begin(), w.savedFields.end(), fields_.begin());
    windows_.pop_back();
    // The saved tables can hold controls of a lower window that was closed after they were saved.
    // This drops them again. Window 0 counts as open because its controls belong to the bare
    // screen.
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
  // A negative colour keeps the present one. Buttons are drawn with printFg and printBg, so a
  // change here doesn't affect them.
  if (fg >= 0) w->textFg = fg;
  if (bg >= 0) w->textBg = bg;
}

void WindowToolkit::PrintInWindowNoBreak(std::string_view text) {
  Window* w = Current();
  if (!w) return;
  // curRow and curCol count from 1 inside the window: with top 5, row 1 is screen row 5.
  const int row = w->top + w->curRow - 1;
  if (row > w->bottom) return;
  for (unsigned char c : text) {
    const int col = w->left + w->curCol - 1;
    // Text is cut at the right edge and doesn't wrap. curCol then stays one past the edge, so
    // further printing on this row shows nothing until the column is set again.
    if (col > w->right) break;
    screen().Put(row, col, c, w->textFg, w->textBg);
    ++w->curCol;
  }
}

void WindowToolkit::PrintInWindow(std::string_view text, int style) {
  Window* w = Current();
  if (!w) return;
  const int width = w->right - w->left + 1;
  // Style 4 centres the text: 6 characters in a width of 20 start at column (20 - 6) / 2 + 1 = 8.
  // A text wider than the window starts at column 1. Other styles print from the present column.
  if (style == 4) w->curCol = std::max(1, (width - static_cast<int>(text.size())) / 2 + 1);
  PrintInWindowNoBreak(text);
  // The row moves on even when nothing could be shown, so later lines keep their places.
  w->curRow += 1;
  w->curCol = 1;
}

void WindowToolkit::DrawBoxInWindow(int top, int left, int bottom, int right) {
  Window* w = Current();
  if (!w) return;
  const int t = w->top + top - 1, l = w->left + left - 1, b = w->top + bottom - 1,
            r = w->left + right - 1;
  DrawBox(screen(), kSingleLine, t, l, b, r, w->textFg, w->textBg);
}

// ---------------------------------------------------------------- buttons

void WindowToolkit::OpenButton(int id, int state, std::string_view text, int top, int left,
                               int kind, int bottom, int right) {
  // Opening with a bad identifier throws, while the other button methods ignore one or return 0.
  // Entry 0 of the table stays unused.
  if (id < 1 || id > kMaxButtons) throw std::out_of_range("button identifier");
  const Window* w = Current();
  // Turns window positions into screen positions: in a window with top 5, a button at row 2 lands
  // on screen row 6. Without a window the given position is the screen's own.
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
      // "OK" given at column 10 covers columns 8 to 13, the six cells of "< OK >". Clicks are
      // tested against these same bounds.
      b.right = b.left + static_cast<int>(text.size()) + 3;
      break;
    case kCheckBox:
    case kOptionButton:
      b.bottom = b.top;
      // Four cells of mark and blank come before the label, so the last cell is left + size + 3.
      b.right = b.left + static_cast<int>(text.size()) + 3;
      break;
    case kScrollBar:
      // A scroll bar gets at least three rows: two arrows and one row of track.
      b.bottom = top0 + std::max(bottom, top + 2);
      b.right = b.left;
      break;
    default:
      b.bottom = top0 + std::max(bottom, top);
      b.right = left0 + std::max(right, left);
      break;
  }
  // Replaces whatever had this identifier, even a control of a lower window. That one comes back
  // when the current window closes.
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
  // State 2 means set. A button in another state, 0 included, becomes 2.
  SetButtonState(id, buttons_[id].state == 2 ? 1 : 2);
}

int WindowToolkit::ButtonState(int id) const {
  if (id < 1 || id > kMaxButtons || !buttons_[id].open) return 0;
  return buttons_[id].state;
}

int WindowToolkit::ButtonKindOf(int id) const {
  if (id < 1 || id > kMaxButtons || !buttons_[id].open) return 0;
  return buttons_[id].kind;
}

void WindowToolkit::CloseButton(int id) {
  // The button stays visible on the screen, but it no longer takes clicks or focus.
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
  // The focus mark is the same for every control: its label in reverse video (the window's
  // ground on its print colour). The default push button (state 2) has the highlight colour
  // on the window's ground, so the two marks are never taken for each other.
  const int textFg = focused ? bg : fg, textBg = focused ? fg : bg;
  switch (b.kind) {
    case kPushButton:
      PutText(s, b.top, b.left, "< " + b.text + " >", focused ? textFg : (b.state == 2 ? hi : fg),
              textBg);
      break;
    case kCheckBox:
      PutText(s, b.top, b.left, std::string(b.state == 2 ? "[X] " : "[ ] ") + b.text, textFg,
              textBg);
      break;
    case kOptionButton: {
      std::string mark = "( ) ";
      if (b.state == 2) mark[1] = static_cast<char>(kOptionDot);
      // A button without a label of its own is marked on its brackets alone.
      PutText(s, b.top, b.left, b.text.empty() ? mark.substr(0, 3) : mark + b.text, textFg, textBg);
      // The fourth cell still belongs to the button's click area. It is painted in the plain
      // colours so that the focus mark covers only the brackets.
      if (b.text.empty()) s.Put(b.top, b.left + 3, ' ', fg, bg);
      break;
    }
    case kScrollBar: {
      const int trackTop = b.top + 1, trackBottom = b.bottom - 1;
      const int rows = trackBottom - trackTop + 1;
      // Spreads states 1-10 over the track, first state on the top row and last on the bottom one.
      // With 7 track rows, state 4 gives 3 * 6 / 9 = 2, the third row. A track of one row is
      // handled apart, and states outside 1-10 are clamped. ClickEvent does the reverse
      // calculation.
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
  // Text beyond maxLength is cut off, and a negative maxLength counts as 0.
  f.text = std::string(text.substr(0, std::max(0, maxLength)));
  f.row = (w ? w->top - 1 : 0) + row;
  f.col = (w ? w->left - 1 : 0) + col;
  f.fg = fg;
  f.bg = bg;
  f.width = std::max(1, visibleWidth);
  f.maxLength = std::max(0, maxLength);
  // The insertion point starts after the text, so typing appends and Backspace erases.
  f.cursor = static_cast<int>(f.text.size());
  // One column is kept for the insertion point after the text. Ten characters in a width of 8 give
  // scroll 3: seven characters show and the cursor stands in the eighth cell.
  f.scroll = std::max(0, f.cursor - f.width + 1);
  fields_[id] = f;
  DrawEditField(fields_[id], false);
}

std::string WindowToolkit::EditFieldText(int id) const {
  if (id < 1 || id > kMaxEditFields || !fields_[id].open) return "";
  return fields_[id].text;
}

void WindowToolkit::CloseEditField(int id) {
  // Id 0 closes the fields of the current window only. The drawn cells are left as they are.
  if (id == 0) {
    const int window = CurrentWindow();
    for (auto& f : fields_)
      if (f.open && f.window == window) f = EditField{};
  } else if (id >= 1 && id <= kMaxEditFields) {
    fields_[id] = EditField{};
  }
  screen().ShowCursor(false);
}

// Blanks after the text wipe out characters left from a longer one. Where a field's two colours
// are equal, swapping them would show nothing, so selected text gets ground colour 0 instead.
// Callers must keep the cursor between scroll and scroll + width - 1, as EditKey does.
void WindowToolkit::DrawEditField(const EditField& f, bool active) {
  for (int i = 0; i < f.width; ++i) {
    const int at = f.scroll + i;
    const bool inText = at < static_cast<int>(f.text.size());
    const unsigned char ch = inText ? f.text[at] : ' ';
    // A selected text is shown in reverse video.
    if (f.selected && inText)
      screen().Put(f.row, f.col + i, ch, f.bg, f.fg == f.bg ? 0 : f.fg);
    else
      screen().Put(f.row, f.col + i, ch, f.fg, f.bg);
  }
  if (active) {
    screen().Locate(f.row, f.col + (f.cursor - f.scroll));
    screen().ShowCursor(true);
  }
}

// Returns true when the field has used up the key, including one it refused, and false when the
// caller should make an event of it. A refused key sets `refusal` and returns early, so text,
// insertion point and selection stay unchanged.
bool WindowToolkit::EditKey(EditField& f, const InputEvent& e, std::string& refusal) {
  const int len = static_cast<int>(f.text.size());
  const bool selected = f.selected;
  auto full = [&] {
    refusal = "the field holds " + std::to_string(f.maxLength) +
              (f.maxLength == 1 ? " character" : " characters");
    return true;
  };
  switch (e.key) {
    case Key::kChar:
      if (selected) {
        // Typing replaces the selected text.
        if (f.maxLength < 1) return full();
        f.text.assign(1, static_cast<char>(e.ch));
        f.cursor = 1;
      } else if (insertMode_) {
        if (len >= f.maxLength) return full();
        f.text.insert(f.text.begin() + f.cursor, static_cast<char>(e.ch));
        ++f.cursor;
      } else if (f.cursor < len) {
        // Overtyping doesn't lengthen the text, so this branch needs no check against maxLength.
        // At the end of the text, typing appends and is checked.
        f.text[f.cursor] = static_cast<char>(e.ch);
        ++f.cursor;
      } else {
        if (len >= f.maxLength) return full();
        f.text += static_cast<char>(e.ch);
        ++f.cursor;
      }
      break;
    case Key::kLeft:
      // With the text selected, Left goes to its start and Right to its end instead of moving one
      // place.
      f.cursor = selected ? 0 : std::max(0, f.cursor - 1);
      break;
    case Key::kRight:
      f.cursor = selected ? len : std::min(len, f.cursor + 1);
      break;
    case Key::kHome:
      f.cursor = 0;
      break;
    case Key::kEnd:
      f.cursor = len;
      break;
    case Key::kBackspace:
      if (selected)
        f.text.clear(), f.cursor = 0;
      else if (f.cursor > 0)
        f.text.erase(--f.cursor, 1);
      break;
    case Key::kDelete:
      if (selected)
        f.text.clear(), f.cursor = 0;
      else if (f.cursor < len)
        f.text.erase(f.cursor, 1);
      break;
    case Key::kInsert:
      // The mode belongs to the toolkit, so it applies to all fields and outlasts this one.
      insertMode_ = !insertMode_;
      return true;  // the selection stays
    default:
      return false;
  }
  // Every key that gets here ends the selection, even one that changed nothing, such as Delete at
  // the end of the text.
  f.selected = false;
  // Keep the insertion point visible inside the field. A text that fits the field again (with
  // the insertion point after it) is shown from its start, so no front part stays hidden.
  const int size = static_cast<int>(f.text.size());
  f.cursor = std::min(f.cursor, size);
  // With width 5, a text cut down to 4 characters allows a scroll of at most 4 + 1 - 5 = 0, so the
  // whole text shows again.
  f.scroll = std::min(f.scroll, std::max(0, size + 1 - f.width));
  const int lastVisible = std::min(f.cursor, f.maxLength - 1);
  if (lastVisible < f.scroll) f.scroll = lastVisible;
  // Scrolls just far enough to bring the insertion point into the last cell: cursor 8 in a width
  // of 5 gives scroll 4.
  if (f.cursor - f.scroll >= f.width) f.scroll = f.cursor - f.width + 1;
  // A field with maxLength 0 makes lastVisible -1 and scroll with it. This brings it back to 0.
  f.scroll = std::max(0, f.scroll);
  return true;
}

// ---------------------------------------------------------------- events

std::optional<WindowEvent> WindowToolkit::ClickEvent(int row, int col, int activeEditField) {
  // Only the current window takes clicks. Fields are tested before buttons, and lower identifiers
  // first, so these win where controls overlap.
  const int window = CurrentWindow();
  for (int id = 1; id <= kMaxEditFields; ++id) {
    EditField& f = fields_[id];
    if (f.open && f.window == window && row == f.row && col >= f.col && col < f.col + f.width) {
      // A click into the field being edited puts the insertion point there; a click into
      // another field makes that one active, with its text selected.
      if (id == activeEditField) {
        // The clicked cell is counted from the first visible character: with scroll 4, the third
        // cell gives position 6. A click past the text goes to its end.
        f.cursor = std::min(static_cast<int>(f.text.size()), f.scroll + (col - f.col));
        f.selected = false;
      }
      WindowEvent e;
      // For another field nothing changes yet. The caller has to pass e.editField as the active
      // field in its next wait, and WaitWindowEvent then selects the text.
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
    // The position is reported from 1 within the button: an area starting on row 5 and clicked on
    // row 7 gives row 3.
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
        // Turns a track row into a state from 1 to 10, the reverse of DrawButton. With 7 track
        // rows, the third has along 2 and gives 1 + 2 * 9 / 6 = 4, the state that puts the thumb
        // there. The bar itself moves only when the caller sets the new state.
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
  return WaitWindowEvent(focusButton, activeEditField, false);
}

WindowEvent WindowToolkit::DoWindowEventAnyKey(int focusButton) {
  // Passing no active field lets every key end the wait, since none is taken for editing.
  return WaitWindowEvent(focusButton, 0, true);
}

std::string WindowToolkit::HintLine(bool fields, bool choices) {
  std::string hint = "  F1 Help  Tab Move";
  if (choices) hint += "  Space/Arrows Choose";
  if (fields) hint += "  BkSp/Del Edit";
  hint += "  Enter Select  Esc Back";
  return hint;
}

void WindowToolkit::ShowHint(std::string_view text) {
  TextScreen& s = screen();
  const int row = TextScreen::kRows;
  // Writes the full width of the row, so a shorter hint leaves nothing of the last one. Longer
  // text is cut.
  for (int c = 1; c <= TextScreen::kCols; ++c) {
    const std::size_t at = static_cast<std::size_t>(c - 1);
    s.Put(row, c, at < text.size() ? static_cast<unsigned char>(text[at]) : ' ', 0, 3);
  }
}

void WindowToolkit::SetWindowHint(std::string_view text) {
  // Only stores the text. It appears at the next pass of the wait loop, and an empty one brings
  // back the hint built from the window's controls.
  if (Window* w = Current()) w->ownHint = text;
}

void WindowToolkit::WriteWindowHint(bool withActiveField, bool anyKey) {
  // The any-key hint comes before the window's own, and that before the one built from the open
  // controls.
  if (anyKey) {
    ShowHint("  Any key Continue");
    return;
  }
  if (const Window* w = Current(); w && !w->ownHint.empty()) {
    ShowHint(w->ownHint);
    return;
  }
  const int window = CurrentWindow();
  bool fields = withActiveField, choices = false;
  for (const EditField& f : fields_)
    if (f.open && f.window == window) fields = true;
  for (const Button& b : buttons_)
    if (b.open && b.window == window && (b.kind == kOptionButton || b.kind == kCheckBox))
      choices = true;
  ShowHint(HintLine(fields, choices));
}

WindowEvent WindowToolkit::WaitWindowEvent(int focusButton, int activeEditField, bool anyKey) {
  std::string refusal;  // why the last key was refused, shown on the hint line until the next
  // Each pass redraws the controls and the hint before waiting, so edits and state changes show
  // without the key handling drawing anything itself.
  for (;;) {
    const int window = CurrentWindow();
    EditField* active = nullptr;
    for (int id = 1; id <= kMaxEditFields; ++id) {
      EditField& f = fields_[id];
      // An identifier that isn't open in the current window leaves `active` null, and the wait
      // goes on as if no field had been asked for.
      if (f.open && f.window == window && id == activeEditField) active = &f;
    }
    // The focus is on the active field, or else on the focus button: never on both.
    DrawButtons(active ? 0 : focusButton);
    // The last window and field are remembered between calls. A caller that comes back with the
    // same field, after a help event for instance, keeps its insertion point and selection. A wait
    // without an active field clears them, so the next entry selects again.
    if (active && (window != lastActiveWindow_ || activeEditField != lastActiveField_)) {
      // Entering a field (by Tab, Enter or a click) selects its text.
      active->selected = !active->text.empty();
      active->cursor = static_cast<int>(active->text.size());
      active->scroll = std::max(0, active->cursor - active->width + 1);
    }
    lastActiveWindow_ = active ? window : 0;
    lastActiveField_ = active ? activeEditField : 0;
    for (int id = 1; id <= kMaxEditFields; ++id) {
      const EditField& f = fields_[id];
      if (f.open && f.window == window) DrawEditField(f, false);
    }
    WriteWindowHint(active != nullptr, anyKey);
    if (!refusal.empty()) ShowHint("  " + refusal);
    // Cleared once shown, so the next pass brings back the normal hint unless another key is
    // refused.
    refusal.clear();
    if (active) {
      // The active field is drawn again after the others and the hint, this time with the cursor
      // placed in it.
      DrawEditField(*active, true);
    } else if (focusButton >= 1 && focusButton <= kMaxButtons && buttons_[focusButton].open &&
               buttons_[focusButton].window == window &&
               buttons_[focusButton].kind <= kOptionButton) {
      // Without an edit field the terminal cursor marks the focus button too.
      const Button& b = buttons_[focusButton];
      // The cursor stands on the first letter of a push button, after "< ", or between the
      // brackets of a check box or option button.
      screen().Locate(b.top, b.left + (b.kind == kPushButton ? 2 : 1));
      screen().ShowCursor(true);
    } else {
      screen().ShowCursor(false);
    }
    const InputEvent in = platform_.WaitKeyOrClick();
    WindowEvent e;
    if (in.kind == InputEvent::Kind::kClick) {
      auto click = ClickEvent(in.row, in.col, active ? activeEditField : 0);
      // A click that hits no control is dropped, even when any key would end the wait.
      if (!click) continue;
      e = *click;
    } else if (!anyKey &&
               (in.key == Key::kF1 || (!active && in.key == Key::kChar && in.ch == '?'))) {
      // In an active field "?" is ordinary text, so only F1 asks for help there. In the any-key
      // wait both just end it.
      e.kind = kEventHelp;
    } else {
      // The field gets the key first, so Left, Right, Home, End and Space work inside it. Enter,
      // Tab, Escape, Up, Down and the page keys are not used by EditKey and go on as events.
      if (active && EditKey(*active, in, refusal)) {
        if (!refusal.empty()) platform_.backend().Bell();
        continue;
      }
      e.kind = KeyEventKind(in);
      if (e.kind == kEventNone) {
        if (!anyKey) continue;
        e.kind = kEventOtherKey;
      }
    }
    screen().ShowCursor(false);
    return e;
  }
}

}  // namespace vortanx
