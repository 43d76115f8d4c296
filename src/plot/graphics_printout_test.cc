// The graphics printout byte for byte: the geometry per screen mode, the lines, the planes read,
// border and invert, and the printer sink it goes to.
#include "plot/graphics_printout.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_error.h"
#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

// One printed line: the blanks before it and the dot columns after its ESC "L" header.
struct PrintedLine {
  int margin = 0;
  // The count the header claims, n1 + 256 * n2. It decides how many bytes go into dots, so a wrong
  // header shows up as a failed CR LF check.
  int declaredDots = 0;
  std::string dots;
};

// Splits a printout into its lines, checking the framing on the way: ESC "3" 20 first,
// ESC "@" FF last, every line M blanks, ESC "L" n1 n2, the dots and CR LF.
std::vector<PrintedLine> ParsePrintout(const std::string& bytes) {
  std::vector<PrintedLine> lines;
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x1b"
                                            "3"
                                            "\x14"));
  EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x1b"
                                                        "@"
                                                        "\x0c"));
  std::size_t at = 3;
  // The trailer is three bytes, so at + 3 < size both ends the loop there and keeps bytes[at + 1]
  // in range. An early ESC "@" ends it too, and the size check after the loop then reports the
  // bytes left over.
  while (at + 3 < bytes.size() && !(bytes[at] == 27 && bytes[at + 1] == '@')) {
    PrintedLine line;
    while (bytes[at] == ' ') ++line.margin, ++at;
    EXPECT_EQ(bytes.substr(at, 2), "\x1bL") << "line " << lines.size();
    // Char may be signed, so without the casts a count byte such as 144 would turn negative. The
    // shift binds tighter than the bitwise or: 144 and 1 give 144 + 256 = 400.
    line.declaredDots =
        static_cast<unsigned char>(bytes[at + 2]) | static_cast<unsigned char>(bytes[at + 3]) << 8;
    at += 4;
    // The dots are taken by count and not by looking for CR LF, because image bytes can themselves
    // be 13, 10 or 27.
    line.dots = bytes.substr(at, static_cast<std::size_t>(line.declaredDots));
    at += static_cast<std::size_t>(line.declaredDots);
    EXPECT_EQ(bytes.substr(at, 2), "\r\n") << "line " << lines.size();
    at += 2;
    lines.push_back(line);
    if (lines.size() > 200) break;
  }
  EXPECT_EQ(at + 3, bytes.size());
  return lines;
}

// Unsigned, so that a byte like 0xA0 compares equal to the int constant; string::at throws when i
// is past the line's dots.
unsigned char At(const PrintedLine& line, int i) {
  return static_cast<unsigned char>(line.dots.at(static_cast<std::size_t>(i)));
}

// The expected numbers hang together: dots = 2 * height + 16 = lowByte + 256 * highByte, as in 936
// = 168 + 3 * 256, and for that line the margin (960 - 936) / 16 = 1.5 rounds to the even 2.
struct ModeCase {
  int mode;
  int width, height, planes;
  int dots, margin;
  int lowByte, highByte;
};

class PrintoutByMode : public testing::TestWithParam<ModeCase> {};

TEST_P(PrintoutByMode, GeometryAndFramingOfABlankScreen) {
  const ModeCase& c = GetParam();
  const PrintoutGeometry g = PrintoutGeometryOf(c.mode);
  EXPECT_EQ(g.width, c.width);
  EXPECT_EQ(g.height, c.height);
  EXPECT_EQ(g.PlanesToRead, c.planes);
  EXPECT_EQ(PrintoutDotColumns(g.height), c.dots);
  EXPECT_EQ(PrintoutMargin(g.height), c.margin);

  GraphicsScreen screen;
  if (FindGraphicsMode(c.mode)) screen.SelectMode(c.mode);
  const std::string bytes = FormatGraphicsPrintout(screen, g.width, g.height, g.PlanesToRead, 0, 0);
  // 4 for ESC "L" and its two count bytes, 2 for CR LF. In mode 9 that is 17 + 4 + 688 + 2 = 711
  // bytes, and 82 such lines with 3 bytes before and 3 after make 58308.
  const std::size_t lineBytes = static_cast<std::size_t>(c.margin + 4 + c.dots + 2);
  EXPECT_EQ(bytes.size(), 3 + (g.width / 8 + 2) * lineBytes + 3);
  const std::vector<PrintedLine> lines = ParsePrintout(bytes);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(g.width / 8 + 2));
  const std::string header = std::string(static_cast<std::size_t>(c.margin), ' ') + "\x1bL" +
                             static_cast<char>(c.lowByte) + static_cast<char>(c.highByte);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].margin, c.margin);
    EXPECT_EQ(lines[i].declaredDots, c.dots);
    EXPECT_EQ(lines[i].dots, std::string(static_cast<std::size_t>(c.dots), '\0')) << "line " << i;
  }
  EXPECT_EQ(bytes.substr(3, header.size()), header);
}

INSTANTIATE_TEST_SUITE_P(Modes, PrintoutByMode,
                         testing::Values(ModeCase{7, 320, 192, 4, 400, 35, 144, 1},
                                         ModeCase{8, 640, 192, 4, 400, 35, 144, 1},
                                         ModeCase{9, 640, 336, 4, 688, 17, 176, 2},
                                         ModeCase{10, 640, 336, 2, 688, 17, 176, 2},
                                         ModeCase{11, 640, 460, 2, 936, 2, 168, 3},
                                         ModeCase{12, 640, 460, 4, 936, 2, 168, 3},
                                         ModeCase{13, 640, 460, 4, 936, 2, 168, 3}));

// The image byte pair of screen row r in a strip line: after 8 frame columns, rows from the
// bottom of the printed area up.
int FirstColumn(int height, int row) { return 8 + 2 * (height - 1 - row); }

TEST(GraphicsPrintout, FourPlanesOrPlanesKAndKPlusTwo) {
  GraphicsScreen screen;          // mode 9
  screen.PSet(8 * 3 + 2, 10, 4);  // plane 2: first column, bit 0x20
  screen.PSet(8 * 3 + 7, 10, 8);  // plane 3: second column, bit 0x01
  screen.PSet(8 * 3 + 0, 10, 1);  // plane 0: first column, bit 0x80
  screen.PSet(8 * 3 + 1, 10, 2);  // plane 1: second column, bit 0x40
  screen.PSet(0, 335, 15);        // the top row of the printed area: right after the frame
  screen.PSet(639, 0, 5);         // planes 0 and 2: first column only, bit 0x01
  screen.PSet(100, 340, 15);      // below the printed area (rows 336 to 349): not printed
  const std::vector<PrintedLine> lines =
      ParsePrintout(FormatGraphicsPrintout(screen, 640, 336, 4, 0, 0));
  const PrintedLine& strip3 = lines[1 + 3];
  // Planes 0 and 2 share a column, so their pixels merge: 0x80 | 0x20 = 0xA0. Likewise 0x40 | 0x01
  // = 0x41 from planes 1 and 3 in the next column, the pair starting at 8 + 2 * 325 = 658.
  EXPECT_EQ(At(strip3, FirstColumn(336, 10)), 0xA0);
  EXPECT_EQ(At(strip3, FirstColumn(336, 10) + 1), 0x41);
  EXPECT_EQ(At(lines[1], 8), 0x80);
  EXPECT_EQ(At(lines[1], 9), 0x80);
  const PrintedLine& last = lines[80];
  EXPECT_EQ(At(last, FirstColumn(336, 0)), 0x01);
  EXPECT_EQ(At(last, FirstColumn(336, 0) + 1), 0x00);
  // Counts bytes, not pixels: two for strip 3, two for the colour 15 pixel at (0, 335) and one for
  // (639, 0), whose colour 5 has no bit in planes 1 and 3.
  int set = 0;
  for (const PrintedLine& line : lines)
    for (char b : line.dots) set += b != 0;
  EXPECT_EQ(set, 5);  // nothing else, and the pixel below the printed area is not there
}

TEST(GraphicsPrintout, TwoPlanesOnePlanePerColumn) {
  for (int mode : {10, 11}) {
    SCOPED_TRACE(mode);
    GraphicsScreen screen;
    screen.SelectMode(mode);
    const PrintoutGeometry g = PrintoutGeometryOf(mode);
    screen.PSet(16, 5, 1);  // plane 0: first column
    // In mode 10 colour 2 lights plane 1 and so goes to the second column as 0x40. In mode 11 both
    // pixels have colour 1 and join in the first column: 0x80 | 0x40 = 0xC0.
    screen.PSet(17, 5, mode == 10 ? 2 : 1);
    const std::vector<PrintedLine> lines =
        ParsePrintout(FormatGraphicsPrintout(screen, g.width, g.height, g.PlanesToRead, 0, 0));
    const PrintedLine& strip2 = lines[1 + 2];
    EXPECT_EQ(At(strip2, FirstColumn(g.height, 5)), mode == 10 ? 0x80 : 0xC0);
    EXPECT_EQ(At(strip2, FirstColumn(g.height, 5) + 1), mode == 10 ? 0x40 : 0x00);
  }
}

TEST(GraphicsPrintout, ModeTwelvePrintsRows459DownToZero) {
  GraphicsScreen screen;
  screen.SelectMode(12);
  screen.PSet(0, 459, 1);
  screen.PSet(1, 0, 1);
  // At x 8 these would land in strip 1, which is lines[2], so the all-zero check on that line
  // catches a row past 459 that leaks in.
  for (int y = 460; y < 480; ++y) screen.PSet(8, y, 15);  // the bottom 20 rows: not printed
  const std::vector<PrintedLine> lines =
      ParsePrintout(FormatGraphicsPrintout(screen, 640, 460, 4, 0, 0));
  EXPECT_EQ(At(lines[1], 8), 0x80);
  EXPECT_EQ(At(lines[1], 8 + 2 * 459), 0x40);
  EXPECT_EQ(lines[2].dots, std::string(936, '\0'));
}

TEST(GraphicsPrintout, BorderByteFramesAndInvertSparesIt) {
  GraphicsScreen screen;
  screen.PSet(0, 335, 15);
  const std::vector<PrintedLine> framed =
      ParsePrintout(FormatGraphicsPrintout(screen, 640, 336, 4, 0, 255));
  EXPECT_EQ(framed.front().dots, std::string(688, '\xff'));
  EXPECT_EQ(framed.back().dots, std::string(688, '\xff'));
  // Both frame lines are left out. 680 is 688 - 8, where the right border starts.
  for (std::size_t i = 1; i + 1 < framed.size(); ++i) {
    EXPECT_EQ(framed[i].dots.substr(0, 8), std::string(8, '\xff'));
    EXPECT_EQ(framed[i].dots.substr(680), std::string(8, '\xff'));
  }
  EXPECT_EQ(At(framed[1], 8), 0x80);
  EXPECT_EQ(At(framed[2], 8), 0x00);

  // The flag -1 inverts image bytes, 255 - 0x80 = 0x7F. The border 0x0F differs from its own
  // inverse 0xF0, so an inverted border would be noticed.
  const std::vector<PrintedLine> inverted =
      ParsePrintout(FormatGraphicsPrintout(screen, 640, 336, 4, -1, 0x0F));
  EXPECT_EQ(inverted.front().dots, std::string(688, '\x0f'));
  EXPECT_EQ(inverted[1].dots.substr(0, 8), std::string(8, '\x0f'));
  EXPECT_EQ(At(inverted[1], 8), 0x7F);
  EXPECT_EQ(At(inverted[1], 9), 0x7F);
  EXPECT_EQ(inverted[2].dots.substr(8, 672), std::string(672, '\xff'));
  EXPECT_EQ(inverted[2].dots.substr(680), std::string(8, '\x0f'));

  EXPECT_THROW(FormatGraphicsPrintout(screen, 640, 336, 4, 0, 256), ProgramError);
}

class PrintToSink : public testing::Test {
 protected:
  // The environment belongs to the whole process, so a variable left set would redirect the
  // printer of later tests.
  void TearDown() override { ::unsetenv("VORTANX_LPT1"); }
  std::string SinkText() const { return test::ReadFile(dir_.path() / "LPT1.PRN"); }
  // Declared before workspace_, whose initializer reads its path; members are built in declaration
  // order.
  TempDir dir_;
  Workspace workspace_{dir_.path()};
};

TEST_F(PrintToSink, AppendsThePrintoutAndLeavesTheGeometryInTheSettings) {
  LinePrinter printer(workspace_);
  // Leaves a closed device with text in it, so the test shows that the printout is added after
  // existing output and does not replace it.
  printer.PrintLine("report");
  printer.Close();
  GraphicsScreen screen;
  screen.PSet(10, 10, 3);
  StartupSettings startup;  // mode 9, 640 x 350
  PrintGraphicsScreen(screen, startup, printer, "LPT1", 0, 0);
  EXPECT_EQ(startup.ScreenWidth, 640);
  EXPECT_EQ(startup.ScreenHeight, 336);
  EXPECT_EQ(SinkText(), "report\r\n" + FormatGraphicsPrintout(screen, 640, 336, 4, 0, 0));
}

TEST_F(PrintToSink, APrinterThatIsNotThereChangesNothing) {
  ::setenv("VORTANX_LPT1", (dir_.path() / "no" / "such" / "device").c_str(), 1);
  LinePrinter printer(workspace_);
  GraphicsScreen screen;
  StartupSettings startup;
  try {
    PrintGraphicsScreen(screen, startup, printer, "LPT1", 0, 0);
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kDeviceUnavailable);
  }
  // Still the initial 350 and not the 336 of mode 9: the geometry is stored only once the device
  // has opened.
  EXPECT_EQ(startup.ScreenHeight, 350);

  ::unsetenv("VORTANX_LPT1");
  // With the variable gone LPT1 would open, so the error here comes from the port name alone.
  for (const char* port : {"LPT2", "COM1"}) {
    try {
      PrintGraphicsScreen(screen, startup, printer, port, 0, 0);
      ADD_FAILURE() << port;
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code(), kDeviceUnavailable);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "LPT1.PRN"));
}

}  // namespace
}  // namespace vortanx
