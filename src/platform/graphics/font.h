// BitmapFont: a console bitmap font read at run time from a PSF file (version 1 or 2, plain
// or gzip-compressed), with glyphs found through the font's Unicode table.
//
// The fonts come from the Debian package console-setup-linux (/usr/share/consolefonts).
#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace vortanx {

class BitmapFont {
 public:
  BitmapFont() = default;
  // Move-only: the CP437 table points into the glyph rows.
  BitmapFont(BitmapFont&&) noexcept = default;
  BitmapFont& operator=(BitmapFont&&) noexcept = default;
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  // Width at most 8 pixels; every glyph row is one byte, bit 7 the leftmost pixel.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int GlyphCount() const { return glyphCount_; }
  // The Height() rows of the glyph showing code point `cp`, nullptr when the font has none.
  const std::uint8_t* Find(char32_t cp) const;
  // The glyph of a CP437 character (through its Unicode code point); a character the font
  // lacks shows the font's glyph for '?'.
  const std::uint8_t* Cp437(unsigned char ch) const { return cp437_[ch]; }

 private:
  friend BitmapFont LoadPsfFont(const std::filesystem::path& file);
  int width_ = 0, height_ = 0, glyphCount_ = 0;
  std::vector<std::uint8_t> rows_;  // glyphCount_ * height_
  std::unordered_map<char32_t, int> index_;
  const std::uint8_t* cp437_[256] = {};
};

// Reads a PSF font. Throws std::runtime_error naming the file when it cannot be read, is not a
// PSF font, has no Unicode table or is wider than 8 pixels.
BitmapFont LoadPsfFont(const std::filesystem::path& file);

// Loads the first font in `dir` of glyphs `height` pixels high (8, 14 or 16) that shows every
// character the program prints (ASCII, the box-drawing characters, 219, 229, 238). Throws
// std::runtime_error naming the package console-setup-linux when there is none.
BitmapFont FindConsoleFont(const std::filesystem::path& dir, int height);

// FindConsoleFont in /usr/share/consolefonts, loaded once per height and kept.
const BitmapFont& ConsoleFont(int height);

}  // namespace vortanx
