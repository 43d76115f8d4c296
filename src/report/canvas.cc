#include "report/canvas.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <libdeflate.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "report/flat_deflate.h"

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

void AppendBigEndian(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(bytes, 4);
}

// One PNG chunk: its length, type, data and the CRC of type and data.
void AppendChunk(std::string& out, const char (&type)[5], const void* data, std::size_t length) {
  AppendBigEndian(out, static_cast<std::uint32_t>(length));
  out.append(type, 4);
  out.append(static_cast<const char*>(data), length);
  std::uint32_t crc = libdeflate_crc32(0, type, 4);
  if (length > 0) crc = libdeflate_crc32(crc, data, length);  // (a null buffer restarts it)
  AppendBigEndian(out, crc);
}

// The colour bytes R, G, B of a pixel word 0x00RRGGBB as four bytes R G B 0 in memory.
std::uint32_t ColourBytes(std::uint32_t pixel) {
  if constexpr (std::endian::native == std::endian::little) {
    return __builtin_bswap32(pixel << 8);
  } else {
    return pixel << 8;
  }
}

// The bytes R, G, B of cairo's native 32-bit pixel words 0x00RRGGBB, less those of the row above
// (each byte modulo 256): the row as the PNG "up" filter stores it, after its filter byte. Two
// pixels that are those above them (most of a figure) give six zero bytes in one store of eight;
// else the four byte-wise differences of a word come at once (no borrow crosses from one byte
// into the next), put in order with one store of four bytes. The bytes stored past a pixel are
// overwritten by the next. REQUIRES: `out` has two bytes of room after the row's 3 x width.
void FilterRowUp(const unsigned char* row, const unsigned char* above, int width,
                 unsigned char* out) {
  auto word = [](const unsigned char* at) {
    std::uint32_t w;
    std::memcpy(&w, at, 4);
    return w;
  };
  auto put = [](unsigned char* at, auto bytes) { std::memcpy(at, &bytes, sizeof bytes); };
  int x = 0;
  if (above) {
    for (; x + 2 <= width; x += 2) {
      std::uint64_t p, q;
      std::memcpy(&p, row + 4 * x, 8);
      std::memcpy(&q, above + 4 * x, 8);
      if (p == q) {
        put(out + 3 * x, std::uint64_t{0});
        continue;
      }
      for (int i = 0; i < 2; ++i) {
        const std::uint32_t a = word(row + 4 * (x + i)), b = word(above + 4 * (x + i));
        const std::uint32_t d = ((a | 0x80808080u) - (b & 0x7f7f7f7fu)) ^ ((a ^ ~b) & 0x80808080u);
        put(out + 3 * (x + i), ColourBytes(d));
      }
    }
    for (; x < width; ++x) {
      const std::uint32_t a = word(row + 4 * x), b = word(above + 4 * x);
      const std::uint32_t d = ((a | 0x80808080u) - (b & 0x7f7f7f7fu)) ^ ((a ^ ~b) & 0x80808080u);
      put(out + 3 * x, ColourBytes(d));
    }
  } else {
    for (; x < width; ++x) put(out + 3 * x, ColourBytes(word(row + 4 * x)));
  }
}

// The rows of the picture in the surface's own memory as the PNG stores them before
// compression: row y at y x (1 + 3 x width), its filter byte 2 ("up": the difference to the
// row above, for flat colour and thin lines) and its colour bytes (FilterRowUp). The surface's
// pixels are given up for it: a row of 4 bytes a pixel becomes one of 3, written where the rows
// already taken were, so nothing new the size of the picture is touched (which a machine pays
// for page by page). The first rows, whose places overlap rows still to be read, go through a
// buffer of their own. Returns the length of the rows; 0 when memory is short.
std::size_t FilterInPlace(unsigned char* pixels, int width, int height, int stride) {
  const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(width);
  const std::size_t pitch = static_cast<std::size_t>(stride);
  // From row `first` on, a row's places (with two bytes of room) end before the row above it,
  // which it still reads, begins: (y + 1) x rowBytes + 2 <= (y - 1) x pitch.
  std::size_t first = 1;
  while (first < static_cast<std::size_t>(height) &&
         (first + 1) * rowBytes + 2 > (first - 1) * pitch)
    ++first;
  const std::size_t early = std::min(first, static_cast<std::size_t>(height));
  std::vector<unsigned char> start;
  try {
    start.resize(early * rowBytes + 2);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  auto filter = [&](std::size_t y, unsigned char* o) {
    const unsigned char* row = pixels + y * pitch;
    FilterRowUp(row, y > 0 ? row - pitch : nullptr, width, o + 1);
    o[0] = 2;  // after the row before has stored its spare bytes here
  };
  for (std::size_t y = 0; y < early; ++y) filter(y, &start[y * rowBytes]);
  for (std::size_t y = early; y < static_cast<std::size_t>(height); ++y)
    filter(y, pixels + y * rowBytes);
  std::memcpy(pixels, start.data(), early * rowBytes);
  return rowBytes * static_cast<std::size_t>(height);
}

// Appends the PNG of an RGB24 image surface to `out`, 8-bit RGB, its rows filtered in the
// surface's memory (FilterInPlace) and compressed as one zlib stream (AppendFlatZlib); false
// when memory is short. The surface's pixels are gone after it.
bool EncodePng(cairo_surface_t* surface, std::string* out) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const std::size_t size = FilterInPlace(pixels, width, height, stride);
  if (size == 0 && height > 0) return false;
  std::string zlib;
  if (!AppendFlatZlib(pixels, size, &zlib)) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out->append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  unsigned char header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits a sample
  header[9] = 2;  // RGB; compression, filter method and interlace 0
  AppendChunk(*out, "IHDR", header, sizeof header);
  AppendChunk(*out, "IDAT", zlib.data(), zlib.size());
  AppendChunk(*out, "IEND", nullptr, 0);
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
