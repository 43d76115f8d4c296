/*
 * Draws a report figure through one set of cairo calls and returns it as PNG, SVG or PDF bytes.
 * The constructor opens a surface for the format and paints it white; the drawing methods set the
 * colour and line state they need on the shared context, and Finish turns the result into a
 * string. SVG and PDF output streams into bytes_ through a callback, while a PNG stays in memory
 * as pixels until Finish encodes it. Text also logs where each string starts, from which Finish
 * builds the SVG text layer. Finish comes last, once, since it closes the surface or moves the
 * bytes out.
 */
#include "report/canvas.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig 2.14 loses a few hundred bytes while it parses its configuration files, once per
// process; LeakSanitizer is told to pass over fontconfig's own blocks rather than fail every
// program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Keeps LeakSanitizer from printing a summary of the suppressions it matched.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace vortanx {
namespace {

// The two faces of the report font, found once through fontconfig and kept for the process.
struct Fonts {
  // Null when no usable match was found; the Canvas constructor refuses to start unless both faces
  // are set.
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
};

// Fontconfig returns its closest match, so another installed font can stand in for the one named.
// Gives null when there is no match, the match has no font file, or cairo rejects it.
cairo_font_face_t* FindFace(const char* name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  if (pattern == nullptr) return nullptr;
  // FcFontMatch expects both substitutions to have been applied: first the configuration's rules,
  // then defaults for what the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  if (match == nullptr || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    if (match != nullptr) FcPatternDestroy(match);
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);  // the face holds its own reference
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) return nullptr;
  return face;
}

// The static local runs the search once, even when several threads make their first canvas
// together. A failed search is kept too, so a font installed later is not noticed by a running
// process.
const Fonts& ReportFonts() {
  static const Fonts fonts = [] {
    Fonts f;
    if (FcInit()) {
      f.regular = FindFace("DejaVu Sans");
      f.bold = FindFace("DejaVu Sans:bold");
    }
    return f;
  }();
  return fonts;
}

// Cairo's stream writer, called with successive pieces of an SVG or PDF; `closure` is the canvas's
// bytes_.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// `text` with every byte that does not belong to a well-formed UTF-8 sequence replaced by
// U+FFFD: cairo refuses a malformed string and stops drawing altogether.
std::string WellFormedUtf8(std::string_view text) {
  // The lead byte gives the sequence length, 0 for a byte that cannot lead, such as a stray
  // continuation byte. The bytes E2 82 41 announce three, but 41 is no continuation: E2 is
  // replaced, then 82 on its own, and 41 stays as "A".
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 0;
    // The length test comes first, so a sequence cut off by the end of the text is never read past
    // it.
    bool ok = length > 0 && i + length <= text.size();
    for (int k = 1; ok && k < length; ++k)
      ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (ok && c >= 0x20 && c != 0x7F) {
      out.append(text.substr(i, length));
      i += length;
    } else if (ok) {
      // This covers NUL as well, which would otherwise end the string early where it is handed to
      // cairo through c_str().
      out += ' ';  // a control character
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Stepping a single byte lets a good character right after the bad one survive.
      i += 1;
    }
  }
  return out;
}

// Works byte by byte, so an ampersand it has just written is not escaped again, and the bytes of
// multi-byte characters pass through unchanged.
std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void AppendPng(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush, but libpng needs the function: given null it would fall back to its own, which
// treats the io pointer as a FILE, and here that is a string.
void FlushPng(png_structp) {}

// Appends the PNG of an RGB24 image surface to `out`; false when libpng fails. The picture of
// a figure is flat colour and thin lines: the "up" filter and zlib level 3 encode it about
// three times faster than cairo's own writer, for files a third larger.
bool EncodePng(cairo_surface_t* surface, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Libpng reports errors by jumping back to this point, so it must be set before the calls that
  // can fail. After such a jump `out` may already hold part of a file.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  png_set_write_fn(png, out, AppendPng, FlushPng);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_set_filter(png, 0, PNG_FILTER_UP);
  png_write_info(png, info);
  // Cairo keeps a pixel as one native 32-bit word 0x00RRGGBB: bytes B, G, R, unused on a
  // little-endian machine, unused, R, G, B on a big-endian one.
  if constexpr (std::endian::native == std::endian::little) {
    // These come after png_write_info, once the header has fixed the output as three channels. The
    // rows handed over have four bytes a pixel, and the filler setting makes libpng drop the
    // unused one.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  // Rows are stepped by cairo's stride rather than by width, and the offset is widened first so
  // that a large picture does not overflow int.
  for (int y = 0; y < height; ++y)
    png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

void SetSource(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Sets the dash on each call, since the context remembers it: an empty list switches back to solid
// after an earlier dashed line.
void SetStroke(cairo_t* cr, Colour colour, double width, const std::vector<double>& dash) {
  SetSource(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_set_dash(cr, dash.empty() ? nullptr : dash.data(), static_cast<int>(dash.size()), 0);
}

}  // namespace

// Only what follows the last dot counts: "a.svg.PNG" is a PNG, while "a." and a name without a dot
// have no format.
std::optional<ImageFormat> FormatOfFileName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(fileName.substr(dot + 1));
  // The cast to unsigned char is required, as tolower is undefined for negative values other than
  // EOF.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return ImageFormat::kPng;
  if (ext == "svg") return ImageFormat::kSvg;
  if (ext == "pdf") return ImageFormat::kPdf;
  return std::nullopt;
}

Canvas::Canvas(ImageFormat format, double width, double height)
    : format_(format), width_(width), height_(height) {
  // Checked before any cairo object exists, so this throw has nothing to release.
  const Fonts& fonts = ReportFonts();
  if (fonts.regular == nullptr || fonts.bold == nullptr)
    throw DrawingError("no font found through fontconfig (install fonts-dejavu-core)");
  switch (format) {
    case ImageFormat::kPng:
      // An image has whole pixels, so fractions are cut off: 640.9 gives 640 columns.
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                            static_cast<int>(height));
      break;
    case ImageFormat::kSvg:
      // Cairo keeps the address of bytes_, so the canvas must stay where it is; the deleted copy
      // operations also rule out moving it.
      surface_ = cairo_svg_surface_create_for_stream(AppendBytes, &bytes_, width, height);
      break;
    case ImageFormat::kPdf:
      surface_ = cairo_pdf_surface_create_for_stream(AppendBytes, &bytes_, width, height);
      break;
  }
  // A failed surface yields a context in an error state, not null, so the one status check covers
  // both.
  cr_ = cairo_create(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    const std::string why = cairo_status_to_string(cairo_status(cr_));
    // The destructor does not run when a constructor throws, so both are released here, after the
    // message has been copied.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw DrawingError("cannot make a " + std::to_string(static_cast<int>(width)) + "x" +
                       std::to_string(static_cast<int>(height)) + " figure: " + why);
  }
  // The same glyph advances in every format, so a layout measured once fits all three.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  FillRect(0, 0, width, height, kWhite);
}

// Destroying an unfinished SVG or PDF surface may still write to bytes_, which is alive until this
// body ends.
Canvas::~Canvas() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

void Canvas::Line(double x0, double y0, double x1, double y1, Colour colour, double width,
                  const std::vector<double>& dash) {
  SetStroke(cr_, colour, width, dash);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

// Points beyond the shorter list are ignored. With xs 0, 1, NaN, 3, 4 the pieces 0 to 1 and 3 to 4
// are drawn in a single stroke; a lone point between two NaNs leaves no mark.
void Canvas::Polyline(const std::vector<double>& xs, const std::vector<double>& ys, Colour colour,
                      double width, const std::vector<double>& dash) {
  SetStroke(cr_, colour, width, dash);
  bool drawing = false;
  const std::size_t n = std::min(xs.size(), ys.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(xs[i]) || std::isnan(ys[i])) {
      drawing = false;
      continue;
    }
    if (drawing) {
      cairo_line_to(cr_, xs[i], ys[i]);
    } else {
      cairo_move_to(cr_, xs[i], ys[i]);
      drawing = true;
    }
  }
  cairo_stroke(cr_);
}

void Canvas::FillRect(double x, double y, double w, double h, Colour colour) {
  SetSource(cr_, colour);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

// The line is centred on the rectangle's edge, so half of `width` falls outside it.
void Canvas::StrokeRect(double x, double y, double w, double h, Colour colour, double width) {
  SetStroke(cr_, colour, width, {});
  cairo_rectangle(cr_, x, y, w, h);
  cairo_stroke(cr_);
}

void Canvas::Marker(double x, double y, double radius, Colour colour, bool hollow) {
  // Text leaves a current point behind it, and without a new sub-path the arc would be joined to
  // that point by a line.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x, y, radius, 0, 2 * std::numbers::pi);
  SetSource(cr_, hollow ? kWhite : colour);
  cairo_fill_preserve(cr_);
  // The outline is at least 1 unit wide: radius 2 gives 1 rather than 0.8, radius 5 gives 2. Half
  // of it lies outside the radius.
  SetStroke(cr_, colour, std::max(1.0, radius / 2.5), {});
  cairo_stroke(cr_);
}

void Canvas::SetFont(const TextStyle& style) {
  const Fonts& fonts = ReportFonts();
  cairo_set_font_face(cr_, style.bold ? fonts.bold : fonts.regular);
  cairo_set_font_size(cr_, style.size);
}

// Leaves `style`'s font selected on the context, which Text relies on. The advance counts trailing
// spaces, which an ink width would not.
double Canvas::TextWidth(std::string_view text, const TextStyle& style) {
  SetFont(style);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, WellFormedUtf8(text).c_str(), &extents);
  return extents.x_advance;
}

void Canvas::Text(double x, double y, std::string_view text, const TextStyle& style, HAlign h,
                  VAlign v, double angle) {
  const std::string utf8 = WellFormedUtf8(text);
  // Also selects the font for the cairo_show_text below. Cleaning the text a second time changes
  // nothing.
  const double width = TextWidth(utf8, style);
  // Offsets from the anchor to the baseline start, in the text's own (turned) frame; the
  // heights are those of DejaVu Sans's capitals and descenders.
  const double dx = h == HAlign::kLeft ? 0 : h == HAlign::kCentre ? -width / 2 : -width;
  // Y grows downwards, so a positive offset lowers the baseline: at size 10, kTop puts it 7.6
  // below the anchor and kBottom 2.4 above.
  const double dy = v == VAlign::kTop      ? 0.76 * style.size
                    : v == VAlign::kMiddle ? 0.36 * style.size
                    : v == VAlign::kBottom ? -0.24 * style.size
                                           : 0;
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  // With y downwards cairo turns clockwise for positive angles, hence the minus sign.
  cairo_rotate(cr_, -angle * std::numbers::pi / 180);
  cairo_move_to(cr_, dx, dy);
  SetSource(cr_, style.colour);
  cairo_show_text(cr_, utf8.c_str());
  cairo_restore(cr_);
  // Where the baseline starts, in figure units, for the SVG text layer.
  const double a = angle * std::numbers::pi / 180;
  // The same rotation worked out by hand. For a text 40 wide at size 10, centred, kMiddle and
  // turned 90 degrees, dx is -20 and dy 3.6, so the baseline starts at (x + 3.6, y + 20).
  texts_.push_back({x + dx * std::cos(a) + dy * std::sin(a),
                    y - dx * std::sin(a) + dy * std::cos(a), style.size, angle, utf8});
}

std::string Canvas::Finish() {
  cairo_surface_flush(surface_);
  if (format_ == ImageFormat::kPng) {
    if (!EncodePng(surface_, &bytes_)) throw DrawingError("the PNG could not be encoded");
  } else {
    // Finishing makes cairo write out the rest of the document; before this bytes_ may be
    // incomplete.
    cairo_surface_finish(surface_);
  }
  // Cairo's errors stick to the surface or context, so a failure in an earlier drawing call
  // surfaces here.
  const cairo_status_t status = cairo_surface_status(surface_);
  if (status != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    const cairo_status_t bad = status != CAIRO_STATUS_SUCCESS ? status : cairo_status(cr_);
    throw DrawingError(std::string("drawing failed: ") + cairo_status_to_string(bad));
  }
  if (format_ == ImageFormat::kSvg) {
    std::string layer = "<g font-family=\"DejaVu Sans, sans-serif\" fill-opacity=\"0\">\n";
    for (const DrawnText& t : texts_) {
      char place[160];
      std::snprintf(place, sizeof place, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"%.2f\"", t.x, t.y,
                    t.size);
      layer += place;
      if (t.angle != 0) {
        // SVG also turns clockwise for positive angles, so the sign flips as in Text; the turn is
        // about the baseline start.
        std::snprintf(place, sizeof place, " transform=\"rotate(%.2f %.2f %.2f)\"", -t.angle, t.x,
                      t.y);
        layer += place;
      }
      layer += ">" + XmlEscaped(t.text) + "</text>\n";
    }
    layer += "</g>\n";
    // The layer must sit inside the root element, so it goes just before the last closing tag.
    const std::size_t end = bytes_.rfind("</svg>");
    if (end != std::string::npos) bytes_.insert(end, layer);
  }
  // A member is not moved implicitly on return; without std::move the whole file would be copied.
  return std::move(bytes_);
}

}  // namespace vortanx
