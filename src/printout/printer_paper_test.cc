// The printer-file viewer: what lands on paper for text, spacing, pages and bit images, what it
// skips, and the graphics printout of plot screens read back dot for dot.
#include "printout/printer_paper.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "params/parameter_set.h"
#include "platform/graphics/png_writer.h"
#include "plot/graphics_printout.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"
#include "plot/plot_set.h"
#include "printout/printout_viewer.h"
#include "testing/plot_fixtures.h"

namespace vortanx {
namespace {

using namespace std::string_literals;

const BitmapFont& Font() { return ConsoleFont(8); }

// The dots a glyph strikes with its top-left corner at (column, row).
void ExpectGlyph(const PrintedPage& page, unsigned char ch, int column, int row) {
  const std::uint8_t* glyph = Font().Cp437(ch);
  for (int gy = 0; gy < 8; ++gy)
    for (int gx = 0; gx < 12; ++gx)
      EXPECT_EQ(page.Dot(column + gx, row + 3 * gy), gx < 8 && (glyph[gy] & (0x80 >> gx)))
          << ch << " " << gx << "," << gy;
}

TEST(PrinterPaper, TextLinesAtTenCharactersPerInchAndSixLinesPerInch) {
  const PrinterFile paper = ReadPrinterFile("AB\r\n\tC\r\n", Font());
  ASSERT_EQ(paper.pages.size(), 1u);
  EXPECT_TRUE(paper.warnings.empty());
  const PrintedPage& page = paper.pages[0];
  ExpectGlyph(page, 'A', 0, 0);
  ExpectGlyph(page, 'B', 12, 0);
  ExpectGlyph(page, 'C', 96, 36);  // the first tab stop, one line of 1/6 inch down
  long glyphDots = 0;
  for (unsigned char ch : {'A', 'B', 'C'})
    for (int gy = 0; gy < 8; ++gy) glyphDots += __builtin_popcount(Font().Cp437(ch)[gy]);
  EXPECT_EQ(page.DotCount(), glyphDots);
}

// Where the one dot of a one-column bit image lands.
struct PlacementCase {
  std::string name;
  std::string bytes;  // ends with a one-column image of the top pin
  std::size_t pages;
  int page, column, row;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, DotLandsWhereThePaperIs) {
  const PlacementCase& c = GetParam();
  const PrinterFile paper = ReadPrinterFile(c.bytes, Font());
  EXPECT_TRUE(paper.warnings.empty()) << paper.warnings.front();
  ASSERT_EQ(paper.pages.size(), c.pages);
  const PrintedPage& page = paper.pages[static_cast<std::size_t>(c.page)];
  EXPECT_TRUE(page.Dot(c.column, c.row));
  EXPECT_EQ(page.DotCount(), 1);
}

const std::string kDot = "\x1bL\x01\x00\x80"s;
std::string LineFeeds(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

INSTANTIATE_TEST_SUITE_P(
    Paper, Placement,
    testing::Values(PlacementCase{"Blanks", "  " + kDot, 1, 0, 24, 0},
                    PlacementCase{"SpacingTwenty", "\x1b\x33\x14\r\n\r\n" + kDot, 1, 0, 0, 40},
                    PlacementCase{"ResetSpacing", "\x1b\x33\x14\x1b@\n" + kDot, 1, 0, 0, 36},
                    PlacementCase{"SixtyPerInch", "\x1bK\x02\x00\x00\x00"s + kDot, 1, 0, 4, 0},
                    PlacementCase{"FormFeedEndsPage", "\n\x0c" + kDot, 2, 1, 0, 0},
                    PlacementCase{"TwoFormFeeds", "\x0c\x0c\n" + kDot, 3, 2, 0, 36},
                    PlacementCase{"ElevenInches", LineFeeds(66) + kDot, 2, 1, 0, 0},
                    PlacementCase{"JustBeforePageEnd", LineFeeds(65) + kDot, 1, 0, 0, 2340},
                    PlacementCase{"TrailingFormFeedNoBlankPage", kDot + "\x0c", 1, 0, 0, 0}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(PrinterPaper, LowerPinsOfALineAcrossThePageEndGoToTheNextPage) {
  // 65 lines of 1/6 inch and one of 30/216: the top pin at row 2370 of the 2376 of a page.
  const PrinterFile paper =
      ReadPrinterFile(LineFeeds(65) + "\x1b\x33\x1e\n\x1bL\x01\x00\xff"s, Font());
  ASSERT_EQ(paper.pages.size(), 2u);
  EXPECT_EQ(paper.pages[0].DotCount(), 2);  // rows 2370 and 2373 of page 1 ...
  EXPECT_TRUE(paper.pages[0].Dot(0, 2373));
  EXPECT_EQ(paper.pages[1].DotCount(), 6);  // ... and rows 0 to 15 of page 2
  EXPECT_TRUE(paper.pages[1].Dot(0, 0));
  EXPECT_TRUE(paper.pages[1].Dot(0, 15));
  EXPECT_EQ(ReadPrinterFile("", Font()).pages.size(), 0u);
  EXPECT_EQ(ReadPrinterFile("\x0c", Font()).pages.size(), 1u);
  EXPECT_EQ(ReadPrinterFile(LineFeeds(200), Font()).pages.size(), 0u);  // paper moved, no ink
}

// Pages come out while the file is still being read, each finished one at a time, blank ones
// included, and in order.
TEST(PrinterPaper, HandsOutEachPageAsThePaperMovesPastIt) {
  std::string bytes;
  for (int page = 0; page < 1000; ++page)  // NUL is padding, which prints nothing
    bytes += page % 2
                 ? "\x0c"
                 : "P" + std::to_string(page) + "\r\n" + LineFeeds(70) + std::string(500, '\0');
  std::istringstream in(bytes);
  std::vector<bool> inked;
  std::streamoff readWhenFirst = -1;
  const PaperSink sink{[&](const PrintedPage& page) {
                         if (inked.empty()) readWhenFirst = in.tellg();
                         inked.push_back(!page.Blank());
                       },
                       [](const std::string& warning) { ADD_FAILURE() << warning; }};
  PrintPaper(in, Font(), sink);
  // Each text line is followed by 71 lines of 1/6 inch, past the end of its sheet, and the
  // form feed after that ends the next sheet blank.
  ASSERT_EQ(inked.size(), 1000u);
  for (std::size_t i = 0; i < inked.size(); ++i) EXPECT_EQ(inked[i], i % 2 == 0) << i;
  EXPECT_GE(readWhenFirst, 0);
  EXPECT_LT(readWhenFirst, static_cast<std::streamoff>(bytes.size()) / 2);
}

struct SkipCase {
  std::string name;
  std::string bytes;
  std::string warning;      // part of the one warning expected
  std::string printedText;  // what must stand at the top left afterwards ("" for no dots)
};

class Skips : public testing::TestWithParam<SkipCase> {};

TEST_P(Skips, WarnsAndGoesOn) {
  const SkipCase& c = GetParam();
  const PrinterFile paper = ReadPrinterFile(c.bytes, Font());
  ASSERT_EQ(paper.warnings.size(), 1u);
  EXPECT_NE(paper.warnings[0].find(c.warning), std::string::npos) << paper.warnings[0];
  if (c.printedText.empty()) {
    for (const PrintedPage& page : paper.pages) EXPECT_EQ(page.DotCount(), 0);
    return;
  }
  ASSERT_EQ(paper.pages.size(), 1u);
  for (std::size_t i = 0; i < c.printedText.size(); ++i)
    ExpectGlyph(paper.pages[0], static_cast<unsigned char>(c.printedText[i]),
                12 * static_cast<int>(i), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Printer, Skips,
    testing::Values(
        SkipCase{"UnknownEscape", "\x1bqAB", "byte 0: unknown ESC sequence ESC 'q'", "AB"},
        SkipCase{"KnownWithoutParameters",
                 "\x1b"
                 "EAB",
                 "ESC 'E' (69) is not drawn", "AB"},
        SkipCase{"KnownWithAParameter",
                 "\x1b!\x41"
                 "B",
                 "ESC '!' (33) is not drawn", "B"},
        SkipCase{"ControlByte",
                 "A\x01"
                 "B",
                 "byte 1: control byte 1 skipped", "AB"},
        SkipCase{"EscapeAtTheEnd", "\x1b", "ESC at the end", ""},
        SkipCase{"CountMissing", "\x1bL\x05", "without its count", ""},
        SkipCase{"TruncatedImage", "\x1bL\x05\x00\x00\x00"s, "of 5 columns ends after 2", ""}),
    [](const testing::TestParamInfo<SkipCase>& info) { return info.param.name; });

TEST(PrinterPaper, TruncatedImageDrawsWhatIsThereAndCutsAtTheLineEnd) {
  const PrinterFile truncated = ReadPrinterFile("\x1bL\x05\x00\xff\x01"s, Font());
  ASSERT_EQ(truncated.pages.size(), 1u);
  EXPECT_EQ(truncated.pages[0].DotCount(), 9);
  EXPECT_TRUE(truncated.pages[0].Dot(1, 21));

  std::string wide = std::string(79, ' ') + "\x1bL\x10\x00"s + std::string(16, '\x80');
  const PrinterFile cut = ReadPrinterFile(wide, Font());
  ASSERT_EQ(cut.warnings.size(), 1u);
  EXPECT_NE(cut.warnings[0].find("past the 8-inch line"), std::string::npos);
  EXPECT_EQ(cut.pages.at(0).DotCount(), 12);  // columns 948 to 959
  EXPECT_TRUE(cut.pages[0].Dot(959, 0));
}

// The page's PNG is drawn straight into its 1-bit rows: the same bytes as the picture of
// RenderPage encoded pixel by pixel, dots across byte boundaries and at the sheet's edges too.
TEST(PrinterPaper, PagePngIsThePictureOfItsDots) {
  PrintedPage page;
  for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 0},
                                                                    {1, 0},
                                                                    {2, 1},
                                                                    {5, 3},
                                                                    {6, 3},
                                                                    {7, 4},
                                                                    {300, 1000},
                                                                    {959, 1000},
                                                                    {0, kPaperRows - 1},
                                                                    {959, kPaperRows - 1}})
    page.Strike(column, row);
  for (int column = 100; column < 140; ++column) page.Strike(column, 2000);  // a solid line
  EXPECT_EQ(EncodePagePng(page),
            EncodeBilevelPng(RenderPage(page), kPagePictureWidth, kPagePictureHeight));
  EXPECT_EQ(EncodePagePng(PrintedPage()),
            EncodeBilevelPng(RenderPage(PrintedPage()), kPagePictureWidth, kPagePictureHeight));
}

TEST(PrinterPaper, PictureDrawsEachDotThreeByFivePixels) {
  PrintedPage page;
  page.Strike(5, 3);
  page.Strike(0, kPaperRows - 1);
  const std::vector<std::uint8_t> ink = RenderPage(page);
  ASSERT_EQ(ink.size(), static_cast<std::size_t>(kPagePictureWidth) * kPagePictureHeight);
  auto inked = [&](int x, int y) {
    return ink[static_cast<std::size_t>(y) * kPagePictureWidth + x] != 0;
  };
  long total = 0;
  for (std::uint8_t i : ink) total += i;
  EXPECT_EQ(total, 15 + 3 * 2);  // the dot on the last row is cut at the sheet's edge
  for (int y = 5; y < 10; ++y)
    for (int x = kPagePictureLeft + 15; x < kPagePictureLeft + 18; ++x) EXPECT_TRUE(inked(x, y));
  EXPECT_TRUE(inked(kPagePictureLeft, kPagePictureHeight - 1));
}

// A plot screen printed and read back is the screen turned sideways, dot for dot: strip s of
// the screen is printed line s + 1 (after the top frame line, 20/216 inch apart), pixel x of
// the strip the pin x % 8, and screen row r the dot columns of 2 (H - 1 - r) after the margin
// and the 8 frame columns: the first from planes 0 and 2, the second from planes 1 and 3 (in
// two-plane modes plane 0 and plane 1 alone).
class RoundTrip : public testing::TestWithParam<int> {};

TEST_P(RoundTrip, PlotScreenComesBackTurnedSideways) {
  const int mode = GetParam();
  TempDir dir;
  test::CopyDefaultRun(dir.path());
  const Workspace ws(dir.path());
  const ParameterSet header = ReadParameterFile(ws, "PDEFAULT.PAR");
  RunData data;
  PlotScreen set =
      LoadPlotSet(ws, header.SetName, 1, UnitSystem::kSI, header.TimeStep, header.TimeSpan, data);
  GraphicsScreen screen;
  FrameSettings settings;
  settings.ScreenMode = mode;
  set.PlotText = {BankLine(header.CBank, header.VBank), "", ""};
  DrawPlotScreen(screen, settings, set);
  for (int c = 0; c < 16; ++c) screen.Line(8 * c, 2 + c, 8 * c + 7, 2 + c, c);  // every colour

  const PrintoutGeometry g = PrintoutGeometryOf(mode);
  const std::string bytes = FormatGraphicsPrintout(screen, g.width, g.height, g.PlanesToRead, 0, 0);
  const PrinterFile paper = ReadPrinterFile(bytes, Font());
  EXPECT_TRUE(paper.warnings.empty());
  ASSERT_EQ(paper.pages.size(), 1u);
  const PrintedPage& page = paper.pages[0];
  const int left = 12 * PrintoutMargin(g.height) + 8;
  const int firstPlanes = g.PlanesToRead == 4 ? 5 : 1, secondPlanes = g.PlanesToRead == 4 ? 10 : 2;
  long dots = 0;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      const int colour = screen.Pixel(x, y);
      const int column = left + 2 * (g.height - 1 - y), row = 20 * (x / 8 + 1) + 3 * (x % 8);
      ASSERT_EQ(page.Dot(column, row), (colour & firstPlanes) != 0) << x << "," << y;
      ASSERT_EQ(page.Dot(column + 1, row), (colour & secondPlanes) != 0) << x << "," << y;
      dots += (colour & firstPlanes) != 0;
      dots += (colour & secondPlanes) != 0;
    }
  EXPECT_GT(dots, 1000);
  EXPECT_EQ(page.DotCount(), dots);  // the frame (border 0) and everything else: no dots
}

INSTANTIATE_TEST_SUITE_P(Modes, RoundTrip, testing::Values(9, 10, 12));

TEST(PrintoutViewer, WritesOnePicturePerPageAndWarnsOnStandardError) {
  TempDir dir;
  const auto file = dir.path() / "LPT1.PRN";
  test::WriteFile(file,
                  "REPORT\r\n\x0c"
                  "\x1bq" +
                      kDot);
  std::ostringstream out, err;
  EXPECT_EQ(ViewPrinterFile(file, "", out, err), 0);
  const std::string prefix = (dir.path() / "LPT1").string();
  EXPECT_EQ(out.str(), "wrote " + prefix + "-1.png\nwrote " + prefix + "-2.png\n");
  EXPECT_EQ(err.str(), file.string() + ": byte 9: unknown ESC sequence ESC 'q' (113) skipped\n");
  const std::string png = test::ReadFile(prefix + "-2.png");
  EXPECT_EQ(png.substr(1, 3), "PNG");

  std::ostringstream out2, err2;
  EXPECT_EQ(ViewPrinterFile(dir.path() / "NOPE.PRN", "x", out2, err2), 1);
  EXPECT_EQ(err2.str(), (dir.path() / "NOPE.PRN").string() + ": cannot be read\n");
  test::WriteFile(dir.path() / "EMPTY.PRN", "");
  std::ostringstream out3, err3;
  EXPECT_EQ(ViewPrinterFile(dir.path() / "EMPTY.PRN", "", out3, err3), 0);
  EXPECT_EQ(out3.str(), (dir.path() / "EMPTY.PRN").string() + ": nothing printed\n");
}

// The names in `folder` that start with the temporaries' prefix.
int Temporaries(const std::filesystem::path& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    n += entry.path().filename().string().starts_with(".vortanx-");
  return n;
}

TEST(PrintoutViewer, ReplacesTheOldPagesAsOneSet) {
  TempDir dir;
  const auto file = dir.path() / "TWO.PRN";
  const std::string prefix = (dir.path() / "page").string();
  auto page = [&](int n) { return prefix + "-" + std::to_string(n) + ".png"; };
  // Four pages beside a file of the user's own under the prefix.
  test::WriteFile(page(5), "mine");
  test::WriteFile(file, "ONE\fTWO\fTHREE\fFOUR\f");
  std::ostringstream first, err;
  EXPECT_EQ(ViewPrinterFile(file, prefix, first, err), 0);
  EXPECT_EQ(test::ReadFile(page(4)).substr(1, 3), "PNG") << first.str() << err.str();
  // Two pages: the earlier printout's page 3 goes; its page 4, changed since, and the user's
  // page 5 stay.
  test::WriteFile(page(4), "edited");
  test::WriteFile(file, "ONE\x0cTWO\x0c");
  std::ostringstream out;
  EXPECT_EQ(ViewPrinterFile(file, prefix, out, err), 0);
  EXPECT_EQ(out.str(), "wrote " + page(1) + "\nwrote " + page(2) + "\nremoved " + page(3) + "\n");
  EXPECT_EQ(test::ReadFile(page(2)).substr(1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(page(3)));
  EXPECT_EQ(test::ReadFile(page(4)), "edited");
  EXPECT_EQ(test::ReadFile(page(5)), "mine");
  EXPECT_EQ(Temporaries(dir.path()), 0);

  // The second page cannot take its name (a folder has it): the first is put back as it was.
  test::WriteFile(prefix + "-1.png", "old");
  std::filesystem::remove(prefix + "-2.png");
  std::filesystem::create_directory(prefix + "-2.png");
  test::WriteFile(prefix + "-2.png/x", "");
  std::ostringstream out2, err2;
  EXPECT_EQ(ViewPrinterFile(file, prefix, out2, err2), 1);
  EXPECT_EQ(out2.str(), "");
  EXPECT_NE(err2.str().find("Cannot write " + prefix + "-2.png"), std::string::npos) << err2.str();
  EXPECT_EQ(test::ReadFile(prefix + "-1.png"), "old");
  EXPECT_EQ(Temporaries(dir.path()), 0);

  // A folder that is not there: the page is named.
  const std::string lost = (dir.path() / "no" / "page").string();
  std::ostringstream out3, err3;
  EXPECT_EQ(ViewPrinterFile(file, lost, out3, err3), 1);
  EXPECT_NE(err3.str().find(lost + "-1.png"), std::string::npos) << err3.str();
}

}  // namespace
}  // namespace vortanx
