// The graphic title: a line drawing of the forming set-up (coil, tube workpiece, current and
// force arrows with their labels), the program name in block letters and the title texts.
#pragma once

#include <string_view>

#include "platform/graphics/graphics_screen.h"

namespace vortanx {

// Selects `screenMode`, sets the viewport (3, 3)-(screenWidth - 3, screenHeight - 3) with a
// border in colour 4, draws the set-up, letters "VORTANX" and prints the title texts. The
// caller clears the screen before and shows it and waits afterwards.
void DrawGraphicTitle(GraphicsScreen& g, int screenMode, int screenWidth, int screenHeight);

// Letters `name` in block letters 43 pixels high with 5-pixel stems in colour 14, starting at
// the pen (the bottom-left corner of the first letter) and moving the pen on to the start of
// the next letter after each; a blank (or a letter without a shape) moves it 28 pixels right.
void DrawTitleLettering(GraphicsScreen& g, std::string_view name);

}  // namespace vortanx
