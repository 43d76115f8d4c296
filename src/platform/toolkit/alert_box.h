// The alert box: a modal message with up to three push buttons, built on the window toolkit.
//
// The box opens as its own window over whatever is on the screen and closes again before
// AlertBox returns, so the screen and the caller's windows, buttons and edit fields are as
// they were.
#pragma once

#include <string_view>

#include "platform/toolkit/window_toolkit.h"

namespace vortanx {

// Shows the message lines (separated by "|") inside rows top..bottom and columns left..right,
// with up to three push buttons on the last row (none gives a single "OK"), and waits for a
// choice. Print style 4 centres each line; any other style starts it one column in where the
// line leaves room. Enter or Space chooses the focused button, Tab, Shift+Tab and the side
// arrows move the focus, a click chooses the button clicked. Returns the chosen button's
// number (1-3); Escape returns the number of a button labelled "CANCEL", or 0 when there is
// none.
int AlertBox(WindowToolkit& toolkit, int style, std::string_view message, int top, int left,
             int bottom, int right, std::string_view button1 = {}, std::string_view button2 = {},
             std::string_view button3 = {});

// The alert box with the single button "OK" that any key ends, as a message saying "Press any
// key" promises: a key or a click on "OK" closes it. Places and styles as AlertBox.
void AnyKeyAlertBox(WindowToolkit& toolkit, int style, std::string_view message, int top, int left,
                    int bottom, int right);

}  // namespace vortanx
