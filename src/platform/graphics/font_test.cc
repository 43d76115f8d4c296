/*
 * Builds tiny PSF files byte by byte, writes them to the temporary folder and loads them back, so
 * both format versions are checked without any installed font. Further tests cover refused files
 * and an empty font folder. The last test is different: it needs real console fonts on the
 * machine, since ConsoleFont throws without them.
 */
#include "platform/graphics/font.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/cp437.h"

namespace vortanx {
namespace {

std::filesystem::path TempFile(const std::string& name) {
  // The process id keeps test processes running at the same time off each other's files.
  return std::filesystem::temp_directory_path() /
         ("vortanx_font_" + std::to_string(::getpid()) + "_" + name);
}

void WriteGzipped(const std::filesystem::path& file, const std::string& bytes) {
  gzFile f = gzopen(file.c_str(), "wb");
  // ASSERT macros return from the function they stand in, which therefore has to return void; a
  // failure here does not stop the caller by itself.
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())),
            static_cast<int>(bytes.size()));
  gzclose(f);
}

// Loads `bytes` as a font file of the name given (gzipped when the name ends in ".gz").
BitmapFont LoadFromBytes(const std::string& name, const std::string& bytes) {
  const auto file = TempFile(name);
  if (name.ends_with(".gz")) {
    WriteGzipped(file, bytes);
  } else {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  BitmapFont font = LoadPsfFont(file);
  // The font holds its own copy of the glyph rows, so the file can go.
  std::filesystem::remove(file);
  return font;
}

std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// Two 4-row glyphs: glyph 0 shows 'A' and U+2588, glyph 1 shows '?'.
const std::string kGlyphs = std::string("\x81\x42\x24\x18", 4) + std::string("\xF0\x0F\xF0\x0F", 4);

TEST(PsfFont, ReadsVersion2GzippedWithUtf8Table) {
  // The fields the loader reads start at offset 8: header size 32, flags 1 (has a table), 2
  // glyphs, 4 bytes per glyph, height 4, width 8. The glyphs thus take bytes 32-39 and the table
  // starts at 40.
  std::string psf = Le32(0x864AB572) + Le32(0) + Le32(32) + Le32(1) + Le32(2) + Le32(4) + Le32(4) +
                    Le32(8) + kGlyphs;
  // The literal is split after \xFE because a hex escape would otherwise swallow the following A
  // and B as digits.
  psf += std::string(
      "A\xE2\x96\x88\xFE"
      "AB\xFF",
      8);  // 'A', U+2588, then a sequence
  psf += std::string("?\xFF", 2);
  const BitmapFont font = LoadFromBytes("v2.psf.gz", psf);
  EXPECT_EQ(font.Width(), 8);
  EXPECT_EQ(font.Height(), 4);
  ASSERT_NE(font.Find(U'A'), nullptr);
  EXPECT_EQ(font.Find(U'A')[1], 0x42);
  // Comparing pointers proves that both characters lead to the same glyph, not just to equal rows.
  EXPECT_EQ(font.Find(U'\u2588'), font.Find(U'A'));
  EXPECT_EQ(font.Find(U'B'), nullptr);          // only inside a sequence
  EXPECT_EQ(font.Cp437(219), font.Find(U'A'));  // CP437 219 is U+2588
  EXPECT_EQ(font.Cp437('Z'), font.Find(U'?'));  // missing: the '?' glyph
}

TEST(PsfFont, ReadsVersion1PlainWithUcs2Table) {
  // Mode 2 means a Unicode table and, with bit 0 clear, 256 glyphs; the last byte is the height.
  std::string psf = std::string("\x36\x04\x02\x04", 4) + kGlyphs;
  // Pads the two real glyphs with 254 blank ones, up to byte 1028, where the loader expects the
  // table.
  psf.resize(4 + 256 * 4, '\0');
  psf += std::string("\x41\x00\xFF\xFF", 4);  // glyph 0: 'A'
  psf += std::string("\x3F\x00\xFF\xFF", 4);  // glyph 1: '?'
  // Each remaining glyph still needs its terminator, even with no characters listed.
  for (int g = 2; g < 256; ++g) psf += std::string("\xFF\xFF", 2);
  const BitmapFont font = LoadFromBytes("v1.psf", psf);
  EXPECT_EQ(font.GlyphCount(), 256);
  EXPECT_EQ(font.Height(), 4);
  ASSERT_NE(font.Find(U'?'), nullptr);
  EXPECT_EQ(font.Find(U'?')[0], 0xF0);
}

TEST(PsfFont, RefusesWhatIsNotAFont) {
  const auto file = TempFile("junk.psf");
  // Neither signature matches, and the text is shorter than the 32 bytes a version 2 header needs.
  std::ofstream(file, std::ios::binary) << "not a font at all";
  EXPECT_THROW(LoadPsfFont(file), std::runtime_error);
  std::filesystem::remove(file);
  EXPECT_THROW(LoadPsfFont(TempFile("missing.psf")), std::runtime_error);
}

TEST(ConsoleFont, MissingFontNamesThePackage) {
  const auto dir = TempFile("empty_dir");
  std::filesystem::create_directories(dir);
  try {
    FindConsoleFont(dir, 14);
    // Reached when no exception came, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "a font found in an empty folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("console-setup-linux"), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

TEST(ConsoleFont, InstalledFontsShowTheProgramsCharacters) {
  for (int height : {8, 14, 16}) {
    const BitmapFont& font = ConsoleFont(height);
    EXPECT_EQ(font.Height(), height);
    EXPECT_EQ(font.Width(), 8);
    // The full block is solid, and a blank is empty.
    const std::uint8_t* block = font.Cp437(219);
    const std::uint8_t* blank = font.Cp437(' ');
    for (int r = 0; r < height; ++r) {
      // One byte holds all 8 pixels of a row, so a solid row is 0xFF.
      EXPECT_EQ(block[r], 0xFF) << height;
      EXPECT_EQ(blank[r], 0) << height;
    }
    // Box drawing and the Greek letters have glyphs of their own, not the '?' fallback.
    for (int c : {179, 196, 218, 217, 229, 238, 65}) {
      EXPECT_NE(font.Find(Cp437ToUnicode(static_cast<unsigned char>(c))), nullptr) << c;
      // Find() alone shows that the character is listed; this also rules out a font that gives it
      // the same glyph as '?'.
      EXPECT_NE(font.Cp437(static_cast<unsigned char>(c)), font.Cp437('?')) << c;
    }
  }
}

}  // namespace
}  // namespace vortanx
