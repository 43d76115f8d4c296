// Canvas: one drawing surface of a report figure, written as PNG, SVG or PDF.
//
// All three formats come from the same drawing calls (cairo). Coordinates are in figure units
// with the origin at the top left: pixels of a PNG, points of a PDF, user units of an SVG.
// Text is set in a sans-serif font that fontconfig finds (DejaVu Sans where installed).
// An SVG also carries every text drawn as a transparent <text> layer over the glyphs, so the
// figure's words can be searched, copied and read out; a PDF holds its text as text anyway.
//
// A Canvas belongs to one thread; separate canvases may be drawn on separate threads.
// Copying is disabled (it owns the cairo surface).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vortanx {

enum class ImageFormat { kPng, kSvg, kPdf };

// The format named by a file name's extension (.png, .svg, .pdf, any case), or none.
std::optional<ImageFormat> FormatOfFileName(std::string_view fileName);

// A colour with components 0 to 1.
struct Colour {
  double r = 0, g = 0, b = 0;
};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{1, 1, 1};

// Where a text stands relative to its anchor point.
enum class HAlign { kLeft, kCentre, kRight };
enum class VAlign { kTop, kMiddle, kBaseline, kBottom };

struct TextStyle {
  double size = 12;
  bool bold = false;
  Colour colour = kBlack;
};

// A figure could not be drawn: no font, or cairo failed.
class DrawingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Canvas {
 public:
  // A white canvas of `width` x `height` units. Throws DrawingError when no font is found or
  // the surface cannot be made.
  Canvas(ImageFormat format, double width, double height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  double width() const { return width_; }
  double height() const { return height_; }
  // The cairo context, for drawing the helpers below do not cover.
  cairo_t* cr() { return cr_; }

  // Lines and shapes. `dash` is empty for a solid line, else on/off lengths.
  void Line(double x0, double y0, double x1, double y1, Colour colour, double width,
            const std::vector<double>& dash = {});
  // A polyline through the points; a NaN coordinate breaks the line there.
  void Polyline(const std::vector<double>& xs, const std::vector<double>& ys, Colour colour,
                double width, const std::vector<double>& dash = {});
  void FillRect(double x, double y, double w, double h, Colour colour);
  void StrokeRect(double x, double y, double w, double h, Colour colour, double width);
  // A round marker: filled, or hollow (white inside, outlined in `colour`).
  void Marker(double x, double y, double radius, Colour colour, bool hollow);

  // Text at an anchor point, turned by `angle` degrees counter-clockwise (90: upwards).
  void Text(double x, double y, std::string_view text, const TextStyle& style,
            HAlign h = HAlign::kLeft, VAlign v = VAlign::kBaseline, double angle = 0);
  // The advance width of a text in `style`.
  double TextWidth(std::string_view text, const TextStyle& style);

  // Ends the drawing and returns the file's bytes. The canvas takes no more drawing after it.
  // Throws DrawingError when cairo reports a failure.
  std::string Finish();

  // Every text drawn, in order (what the SVG text layer holds).
  struct DrawnText {
    double x, y, size, angle;
    std::string text;
  };
  const std::vector<DrawnText>& texts() const { return texts_; }

 private:
  void SetFont(const TextStyle& style);

  ImageFormat format_;
  double width_, height_;
  std::string bytes_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<DrawnText> texts_;
};

}  // namespace vortanx
