// PNG pictures of the screens at their native resolution (libpng), 16-colour indexed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/graphics_screen.h"
#include "platform/text_screen.h"

namespace vortanx {

// The graphics screen as shown (background mapping included), Width() x Height() pixels.
std::string EncodePng(const GraphicsScreen& screen);
// The text screen drawn with the 8x14 console font: 640 x 350 pixels. The cursor is not drawn.
std::string EncodePng(const TextScreen& screen);

// A black-on-white picture of `width` x `height` pixels, row-major, non-zero = black, as a
// 1-bit greyscale PNG. REQUIRES: ink.size() == width * height.
std::string EncodeBilevelPng(const std::vector<std::uint8_t>& ink, int width, int height);
// The same PNG from its rows as the file holds them: (width + 7) / 8 bytes a row, bit 7 of a byte
// the leftmost pixel, 1 white and 0 black, the last byte's unused bits 1 as EncodeBilevelPng
// leaves them. REQUIRES: rows.size() == (width + 7) / 8 * height.
std::string EncodeBilevelRowsPng(const std::vector<std::uint8_t>& rows, int width, int height);

// Encode, then write with WriteFileAtomically (its ProgramErrors pass through).
void WritePng(const GraphicsScreen& screen, const std::filesystem::path& path);
void WritePng(const TextScreen& screen, const std::filesystem::path& path);

}  // namespace vortanx
