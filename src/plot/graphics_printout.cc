#include "plot/graphics_printout.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "platform/program_error.h"
#include "platform/rounding.h"

namespace vortanx {
namespace {

constexpr char kEsc = 27;

// The printer's line: 960 dots at 120 dots per inch.
constexpr int kLineDots = 960;

// The four plane bytes of the eight pixels of strip `strip` in screen row `row`: bit 7 of
// plane k is bit k of the strip's leftmost pixel. Pixels beyond the screen give no bits.
std::array<std::uint8_t, 4> PlaneBytes(const GraphicsScreen& screen, int row, int strip) {
  std::array<std::uint8_t, 4> planes{};
  if (row >= screen.Height()) return planes;
  const int x0 = strip * 8;
  const std::uint8_t* pixels =
      screen.Pixels().data() + static_cast<std::size_t>(row) * screen.Width();
  for (int i = 0; i < 8 && x0 + i < screen.Width(); ++i) {
    const std::uint8_t colour = pixels[x0 + i];
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> i);
    for (int k = 0; k < 4; ++k)
      if (colour & (1 << k)) planes[k] |= bit;
  }
  return planes;
}

// M blanks, then ESC "L" with the dot count N, low byte first.
void LineHeader(std::string& out, int margin, int dotColumns) {
  out.append(static_cast<std::size_t>(margin), ' ');
  out += kEsc;
  out += 'L';
  out += static_cast<char>(dotColumns & 255);
  out += static_cast<char>(dotColumns >> 8);
}

}  // namespace

PrintoutGeometry PrintoutGeometryOf(int screenMode) {
  switch (screenMode) {
    case 7:
      return {320, 192, 4};
    case 8:
      return {640, 192, 4};
    case 9:
      return {640, 336, 4};
    case 10:
      return {640, 336, 2};
    case 11:
      return {640, 460, 2};
    default:
      return {640, 460, 4};
  }
}

int PrintoutDotColumns(int height) { return 2 * height + 16; }

int PrintoutMargin(int height) {
  return static_cast<int>(RoundHalfEven((kLineDots - PrintoutDotColumns(height)) / 16.0));
}

std::string FormatGraphicsPrintout(const GraphicsScreen& screen, int width, int height,
                                   int planesToRead, int invertFlag, int borderByte) {
  // As CHR$ would, a border byte that is no byte is an illegal function call.
  if (borderByte < 0 || borderByte > 255)
    throw ProgramError(kIllegalFunctionCall, "Illegal function call");
  const char border = static_cast<char>(borderByte);
  const int dots = PrintoutDotColumns(height);
  const int margin = PrintoutMargin(height);
  const int strips = width / 8;
  const std::size_t lineBytes = static_cast<std::size_t>(margin > 0 ? margin : 0) + 4 + dots + 2;

  std::string out;
  out.reserve(3 + lineBytes * (strips + 2) + 2);
  out += {kEsc, '3', 20};
  auto frameLine = [&] {
    LineHeader(out, margin, dots);
    out.append(static_cast<std::size_t>(dots), border);
    out += "\r\n";
  };
  frameLine();
  for (int s = 0; s < strips; ++s) {
    LineHeader(out, margin, dots);
    out.append(8, border);
    for (int r = height - 1; r >= 0; --r) {
      const std::array<std::uint8_t, 4> planes = PlaneBytes(screen, r, s);
      for (int k = 0; k < 2; ++k) {
        std::uint8_t byte = planes[k];
        if (planesToRead == 4) byte |= planes[k + 2];
        if (invertFlag != 0) byte = static_cast<std::uint8_t>(255 - byte);
        out += static_cast<char>(byte);
      }
    }
    out.append(8, border);
    out += "\r\n";
  }
  frameLine();
  out += {kEsc, '@', 12};
  return out;
}

void PrintGraphicsScreen(const GraphicsScreen& screen, StartupSettings& startup,
                         LinePrinter& printer, std::string_view portName, int invertFlag,
                         int borderByte) {
  std::string port(portName);
  for (char& c : port) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (port != "LPT1" && port != "LPT1:")
    throw ProgramError(kDeviceUnavailable, "Device unavailable: " + std::string(portName));
  if (borderByte < 0 || borderByte > 255)
    throw ProgramError(kIllegalFunctionCall, "Illegal function call");
  // The line spacing goes first, which opens the device: a printer that is not there leaves
  // the settings as they were.
  printer.Write(std::string{kEsc, '3', 20});
  const PrintoutGeometry geometry = PrintoutGeometryOf(startup.ScreenMode);
  startup.ScreenWidth = geometry.width;
  startup.ScreenHeight = geometry.height;
  const std::string bytes =
      FormatGraphicsPrintout(screen, startup.ScreenWidth, startup.ScreenHeight,
                             geometry.PlanesToRead, invertFlag, borderByte);
  printer.Write(std::string_view(bytes).substr(3));
  printer.Close();
}

}  // namespace vortanx
