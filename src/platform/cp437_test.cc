/*
 * Exercises the conversions in both directions, first by code, then by whole strings, then by
 * single sequences. The failure cases also pin down what is left in the output string or the
 * position, since callers can observe both.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace vortanx {
namespace {

TEST(Cp437, EveryCodeComesBack) {
  // Code 0 is left out: it shows as a space, which comes back as 32.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(code))), code) << code;
  }
  EXPECT_EQ(UnicodeToCp437(U'\t'), 0);
  EXPECT_EQ(UnicodeToCp437(0x7F), 0);
  EXPECT_EQ(UnicodeToCp437(0x4E2D), 0);     // a CJK character
  EXPECT_EQ(UnicodeToCp437(0x03BC), 0xE6);  // Greek mu as the micro sign
}

TEST(Cp437, ProgramTextAsUtf8AndBack) {
  // A box corner, a shade, the micro sign and a plain letter; then a 4-byte sequence.
  const std::string text =
      "\xDA\xB0\xE6"
      "A";
  const std::string utf8 = Cp437ToUtf8(text);
  EXPECT_EQ(utf8, "\u250C\u2591\u00B5A");
  std::string back;
  EXPECT_TRUE(Utf8ToCp437(utf8, back));
  EXPECT_EQ(back, text);
  std::string wide;
  AppendUtf8(wide, 0x1F600);
  EXPECT_EQ(wide, "\xF0\x9F\x98\x80");
}

TEST(Cp437, RefusesBrokenUtf8) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string convertedBefore;
  };
  // In the first case E2 announces two continuation bytes but just one follows; "ab" was already
  // converted and must remain in the output.
  const Case cases[] = {
      {"cut short", "ab\xe2\x96", "ab"},        {"overlong", "\xc0\xa0", ""},
      {"lone continuation byte", "a\x80", "a"}, {"character CP437 lacks", "x\u4e2d", "x"},
      {"control character", "\t", ""},
  };
  for (const Case& c : cases) {
    // A fresh string per case, because the conversion appends.
    std::string out;
    EXPECT_FALSE(Utf8ToCp437(c.utf8, out)) << c.what;
    EXPECT_EQ(out, c.convertedBefore) << c.what;
  }
}

TEST(Cp437, DecodeStepsPastOneSequence) {
  const std::string_view text = "\xE2\x94\x8C!\xF0\x9F";
  std::size_t at = 0;
  EXPECT_EQ(DecodeUtf8(text, at), U'\u250C');
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(DecodeUtf8(text, at), U'!');
  EXPECT_EQ(DecodeUtf8(text, at), std::nullopt);  // cut short
  // F0 sits at index 4 and needs three more bytes where one is left, so the position stops right
  // after it.
  EXPECT_EQ(at, 5u);
}

}  // namespace
}  // namespace vortanx
