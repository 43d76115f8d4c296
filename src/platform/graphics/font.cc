/*
 * Loads PSF console fonts and picks one that can show the program's text. A file is read whole
 * into memory, its header gives the glyph geometry, the bitmaps are copied out, and the Unicode
 * table that follows them becomes a map from code point to glyph. From that map the loader fills a
 * direct table of 256 glyph pointers for CP437. The search by height tries a fixed list of file
 * names through the same loader, and the shared accessor keeps its results for the rest of the
 * run.
 */
#include "platform/graphics/font.h"

#include <zlib.h>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"

namespace vortanx {
namespace {

const char kFontDir[] = "/usr/share/consolefonts";

std::runtime_error FontError(const std::filesystem::path& file, const std::string& what) {
  return std::runtime_error("console font " + file.string() + ": " + what);
}

// The whole file, gunzipped when it is gzip-compressed (zlib reads plain files unchanged).
std::vector<std::uint8_t> ReadMaybeGzipped(const std::filesystem::path& file) {
  gzFile f = gzopen(file.c_str(), "rb");
  if (!f) throw FontError(file, "cannot be opened");
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 65536> buf;
  for (;;) {
    const int n = gzread(f, buf.data(), buf.size());
    // The handle has no owner object, so it is closed by hand before the throw.
    if (n < 0) {
      gzclose(f);
      throw FontError(file, "cannot be read");
    }
    if (n == 0) break;
    data.insert(data.end(), buf.begin(), buf.begin() + n);
  }
  gzclose(f);
  return data;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  // The top byte is widened before the shift because a value of 128 or more shifted by 24 does not
  // fit an int. The caller makes sure that four bytes are there.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// The characters the program prints: ASCII, the box-drawing characters, 219, 229 and 238.
bool ShowsProgramCharacters(const BitmapFont& font) {
  for (int c = 32; c < 127; ++c)
    if (!font.Find(static_cast<char32_t>(c))) return false;
  for (int c = 179; c <= 218; ++c)
    if (!font.Find(Cp437ToUnicode(static_cast<unsigned char>(c)))) return false;
  for (int c : {219, 229, 238})
    if (!font.Find(Cp437ToUnicode(static_cast<unsigned char>(c)))) return false;
  return true;
}

// Reads the Unicode table from `start`: for each glyph its code points, then (after a
// separator) sequences that this simple renderer does not use, then a terminator. Returns the
// glyph of each code point.
std::unordered_map<char32_t, int> ReadUnicodeTable(const std::vector<std::uint8_t>& d,
                                                   std::size_t start, int glyphCount, bool psf2) {
  std::unordered_map<char32_t, int> index;
  const std::string_view bytes(reinterpret_cast<const char*>(d.data()), d.size());
  std::size_t i = start;
  // Glyphs are numbered by their order in the table, so each pass must consume exactly one glyph's
  // list, terminator included, or later glyphs get the wrong characters.
  for (int glyph = 0; glyph < glyphCount && i < d.size(); ++glyph) {
    bool inSequences = false;
    if (psf2) {
      // In version 2 the text is UTF-8, where 0xFE and 0xFF cannot occur, so they serve as
      // sequence separator and terminator.
      while (i < d.size() && d[i] != 0xFF) {
        if (d[i] == 0xFE) {
          inSequences = true;
          ++i;
          continue;
        }
        // A malformed sequence still moves `i` forward and is then skipped. emplace keeps the
        // first glyph when a code point is listed twice.
        const std::optional<char32_t> cp = DecodeUtf8(bytes, i);
        if (!inSequences && cp) index.emplace(*cp, glyph);
      }
      ++i;
    } else {
      while (i + 1 < d.size()) {
        // Version 1 stores 16-bit little-endian values: 41 00 is 'A'.
        const char32_t v = d[i] | d[i + 1] << 8;
        i += 2;
        if (v == 0xFFFF) break;
        if (v == 0xFFFE) {
          inSequences = true;
          continue;
        }
        if (!inSequences) index.emplace(v, glyph);
      }
    }
  }
  return index;
}

}  // namespace

const std::uint8_t* BitmapFont::Find(char32_t cp) const {
  const auto it = index_.find(cp);
  // Each glyph takes height_ bytes, so glyph 3 of a 16-row font starts at byte 48. The pointer is
  // valid as long as the font's rows are.
  return it == index_.end() ? nullptr : &rows_[static_cast<std::size_t>(it->second) * height_];
}

BitmapFont LoadPsfFont(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> d = ReadMaybeGzipped(file);
  BitmapFont font;
  std::size_t glyphStart = 0, bytesPerGlyph = 0, tableStart = 0;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const std::uint8_t mode = d[2];
    // Either of two mode bits will do; without a table no character could be matched to a glyph.
    if (!(mode & 0x06)) throw FontError(file, "has no Unicode table");
    font.width_ = 8;
    font.height_ = d[3];
    font.glyphCount_ = (mode & 0x01) ? 512 : 256;
    glyphStart = 4;
    bytesPerGlyph = font.height_;
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572u) {
    psf2 = true;
    const std::uint32_t headerSize = Le32(d, 8), flags = Le32(d, 12);
    if (!(flags & 1)) throw FontError(file, "has no Unicode table");
    font.glyphCount_ = static_cast<int>(Le32(d, 16));
    bytesPerGlyph = Le32(d, 20);
    font.height_ = static_cast<int>(Le32(d, 24));
    font.width_ = static_cast<int>(Le32(d, 28));
    glyphStart = headerSize;
    if (font.width_ < 1 || font.width_ > 8) throw FontError(file, "is wider than 8 pixels");
    // At up to 8 pixels wide a row is one byte, so a glyph must have as many bytes as rows; Find()
    // relies on this.
    if (bytesPerGlyph != static_cast<std::size_t>(font.height_))
      throw FontError(file, "has an unexpected glyph size");
  } else {
    throw FontError(file, "is not a PSF font");
  }
  if (font.height_ < 1 || font.glyphCount_ < 1) throw FontError(file, "has no glyphs");
  // The table begins where the bitmaps end: for version 1 with 256 glyphs of 16 rows, at 4 + 16 *
  // 256 = 4100.
  tableStart = glyphStart + bytesPerGlyph * font.glyphCount_;
  if (tableStart > d.size()) throw FontError(file, "is cut short");
  font.rows_.assign(d.begin() + glyphStart, d.begin() + tableStart);

  font.index_ = ReadUnicodeTable(d, tableStart, font.glyphCount_, psf2);
  // These pointers lead into rows_, which must be filled first and not change size afterwards.
  // Moving the font keeps them valid, since a moved vector hands over its buffer.
  const std::uint8_t* fallback = font.Find(U'?');
  // A font without '?' falls back to its first glyph, so no entry stays null.
  if (!fallback) fallback = font.rows_.data();
  for (int c = 0; c < 256; ++c) {
    const std::uint8_t* g = font.Find(Cp437ToUnicode(static_cast<unsigned char>(c)));
    font.cp437_[c] = g ? g : fallback;
  }
  return font;
}

BitmapFont FindConsoleFont(const std::filesystem::path& dir, int height) {
  // The slot is just the nearest size class: height 12 would try the 14-pixel files, and the
  // height check below would then turn them down.
  const int slot = height <= 8 ? 0 : height <= 14 ? 1 : 2;
  static const char* const kNames[3][4] = {
      {"Uni2-VGA8.psf.gz", "Lat15-VGA8.psf.gz", "Uni1-VGA8.psf.gz", "Lat2-VGA8.psf.gz"},
      {"Uni2-VGA14.psf.gz", "Lat15-VGA14.psf.gz", "Uni1-VGA14.psf.gz", "Uni2-Fixed14.psf.gz"},
      {"Uni2-VGA16.psf.gz", "Lat15-VGA16.psf.gz", "Uni1-VGA16.psf.gz", "Uni2-Fixed16.psf.gz"}};
  for (const char* name : kNames[slot]) {
    const std::filesystem::path file = dir / name;
    // With an error code, exists() reports an unreadable folder as "not there" instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    BitmapFont font;
    try {
      font = LoadPsfFont(file);
    } catch (const std::runtime_error&) {
      continue;  // a damaged file: the next candidate may do
    }
    if (font.Height() == height && ShowsProgramCharacters(font)) return font;
  }
  throw std::runtime_error("no console font " + std::to_string(height) + " pixels high in " +
                           dir.string() + "; install the Debian package console-setup-linux");
}

const BitmapFont& ConsoleFont(int height) {
  static std::mutex mutex;
  static std::unique_ptr<BitmapFont> fonts[3];
  const int slot = height <= 8 ? 0 : height <= 14 ? 1 : 2;
  // Held while loading too, so two threads cannot load the same slot. If the load throws, the slot
  // stays empty and the next call tries again.
  std::lock_guard<std::mutex> lock(mutex);
  if (!fonts[slot]) fonts[slot] = std::make_unique<BitmapFont>(FindConsoleFont(kFontDir, height));
  return *fonts[slot];
}

}  // namespace vortanx
