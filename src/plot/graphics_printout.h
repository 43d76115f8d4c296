// The graphics printout: the picture of the graphics screen as ESC/P bit-image graphics for a
// 9-pin dot-matrix printer, turned sideways so that it fills the paper lengthwise.
//
// Every printed line is one strip of the screen eight pixels wide, left to right; along the line
// the screen rows go from the bottom of the printed area to its top, each row as two neighbouring
// dot columns (the first from colour planes 0 and 2, the second from planes 1 and 3; in modes 10
// and 11 from plane 0 and plane 1 alone). The leftmost pixel of a strip is the top pin. Plane k
// of a pixel is bit k of the colour number the framebuffer stores, so colour 0 prints no dots.
//
// The byte stream, ESC = 27 and counts low byte first:
//   ESC "3" 20                                 line spacing 20/216 inch
//   M blanks, ESC "L" N, N border bytes, CR LF  the frame line at the top
//   per strip: M blanks, ESC "L" N, 8 border bytes, 2H image bytes, 8 border bytes, CR LF
//   the frame line at the bottom again
//   ESC "@" FF                                 printer reset and form feed
// with H and W the printed height and width, N = 2H + 16 dot columns and M = (960 - N) / 16
// blanks (rounded half to even), which centres the line on the printer's 8-inch line of 960
// dots. Image bytes are inverted (255 minus the byte) under the invert flag; border bytes never.
#pragma once

#include <string>
#include <string_view>

#include "params/settings.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/printer.h"

namespace vortanx {

// The printed width and height in pixels and the colour planes read, by screen mode:
//   7: 320 x 192, 4 planes   8: 640 x 192, 4   9: 640 x 336, 4   10: 640 x 336, 2
//   11: 640 x 460, 2         any other mode (12 and the rest): 640 x 460, 4
struct PrintoutGeometry {
  int width = 640;
  int height = 460;
  int PlanesToRead = 4;
};
PrintoutGeometry PrintoutGeometryOf(int screenMode);

// Dot columns of each printed line (2 H + 16) and the blanks before it.
int PrintoutDotColumns(int height);
int PrintoutMargin(int height);

// The whole printout of `screen` for a printed area of `width` x `height` pixels (the screen's
// top-left part; pixels beyond the screen print no dots), reading `planesToRead` planes (2 or 4).
// REQUIRES: width a positive multiple of 8, height positive, N below 65536.
// Throws ProgramError(kIllegalFunctionCall) for a border byte outside 0..255.
std::string FormatGraphicsPrintout(const GraphicsScreen& screen, int width, int height,
                                   int planesToRead, int invertFlag, int borderByte);

// Sends the graphics screen to the printer on `portName` ("LPT1", the only port this machine
// has: `printer`). The printout geometry of `startup.ScreenMode` is stored in
// `startup.ScreenWidth` and `startup.ScreenHeight` once the device is open, read back from there
// and left there. The device is closed at the end. Printer faults arrive as the sink's
// ProgramErrors (68 not available, 25 fault, 24 timeout) and pass through, the device closed; any
// other port name raises ProgramError(kDeviceUnavailable) before anything is sent.
void PrintGraphicsScreen(const GraphicsScreen& screen, StartupSettings& startup,
                         LinePrinter& printer, std::string_view portName, int invertFlag,
                         int borderByte);

}  // namespace vortanx
