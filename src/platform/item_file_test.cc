/*
 * Checks the item format in both directions: reading from literal file contents, and writing
 * against the exact bytes of the line. The errors are checked by their codes, for reading past the
 * end and for overflow.
 */
#include "platform/item_file.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/program_error.h"

namespace vortanx {
namespace {

TEST(ItemReader, ReadsQuotedTextsAndNumbersByTheRules) {
  // The comma inside the second text must not split it. The number before 2E+08 is followed by a
  // blank and a comma, which together form one separator; otherwise an extra item reading as 0
  // would appear.
  ItemReader r("\"PDEFAULT\",\"Default, set\",5000,.05,  -1.5D-07 ,2E+08\r\n\"x\"");
  EXPECT_EQ(r.ReadText(), "PDEFAULT");
  EXPECT_EQ(r.ReadText(), "Default, set");
  EXPECT_EQ(r.ReadNumber(), 5000);
  EXPECT_FLOAT_EQ(r.ReadSingle(), 0.05f);
  EXPECT_DOUBLE_EQ(r.ReadNumber(), -1.5e-7);
  EXPECT_EQ(r.ReadNumber(), 2e8);
  EXPECT_EQ(r.ReadText(), "x");
  EXPECT_TRUE(r.AtEnd());
  try {
    r.ReadNumber();
    FAIL() << "read past the end";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), 62);
  }
}

TEST(ItemReader, ItemsSplitOverLinesAndUnquotedTexts) {
  // Line ends separate items here just as commas do, and the blank before 9 is skipped.
  ItemReader r("SI\r\n 9\r\n640,350,None\n\n\"\"\n");
  EXPECT_EQ(r.ReadText(), "SI");
  EXPECT_EQ(r.ReadInteger(), 9);
  EXPECT_EQ(r.ReadInteger(), 640);
  EXPECT_EQ(r.ReadInteger(), 350);
  EXPECT_EQ(r.ReadText(), "None");
  EXPECT_EQ(r.ReadText(), "");
}

TEST(ParseNumberText, TypedTexts) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1.9685", 1.9685}, {" 1 2", 12},  {"", 0},        {"abc", 0}, {"12abc", 12},
      {"-.5", -0.5},      {"1e3", 1000}, {"2D-2", 0.02}, {"5E", 5},  {"+7", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseNumberText(c.text), c.value) << c.text;
}

TEST(ItemReader, ASingleThatDoesNotFitIsAnOverflow) {
  ItemReader r("1E+39,2");
  // The largest single is about 3.4E+38, so 1E+39 fits only a double.
  try {
    r.ReadSingle();
    FAIL() << "read an infinite single";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kOverflow);
    EXPECT_EQ(e.detail(), "Overflow: item 1 is too large for a single-precision number");
  }
  EXPECT_EQ(ItemReader("1E+39").ReadNumber(), 1e39);  // a double holds it
}

TEST(ItemWriter, WritesOneLineWithCrLf) {
  ItemWriter w;
  w.Text("SI").Integer(0).Integer(-1).Number(0.01f).Number(5e8f).Text("");
  // A fraction is written without the zero before its point, and an empty text still takes a pair
  // of quotes.
  EXPECT_EQ(w.Line(), "\"SI\",0,-1,.01,5E+08,\"\"\r\n");
  EXPECT_FALSE(StorableText("a\"b"));
  EXPECT_THROW(ItemWriter().Number(std::numeric_limits<float>::infinity()), ProgramError);
}

}  // namespace
}  // namespace vortanx
