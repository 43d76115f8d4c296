/*
 * Runs the materials command against the real library and looks for exact pieces of its output,
 * then for the refusals. Column padding is part of the expected texts, so a changed library value
 * or column width has to be changed here too.
 */
#include "study/material_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "study/grid.h"

namespace vortanx {
namespace {

// A "\n" at both ends of `part` ties the match to whole lines.
bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(MaterialListing, TheLibraryWithUnitsAndEverySource) {
  std::ostringstream out;
  ASSERT_EQ(MaterialsCommand("", out), 0);
  const std::string text = out.str();
  EXPECT_TRUE(Holds(text, "material    density  resistivity  K    eps0   n      strain_limit  D"));
  EXPECT_TRUE(
      Holds(text, "            kg/m^3   ohm-m        MPa  -      -      -             1/s"));
  EXPECT_TRUE(Holds(text,
                    "\nAA6061-T6   2700     4.01E-08     380  0.002  0.052  0.113         "
                    "6500  4\n"));
  // Walks the library itself, so a new entry is covered without a change here.
  for (const Material& m : MaterialLibrary()) {
    EXPECT_TRUE(Holds(text, "\n" + m.name + ": " + m.description + "\n")) << m.name;
    for (const MaterialValue& v : m.values)
      EXPECT_TRUE(Holds(text, v.source)) << m.name << " " << v.quantity;
  }
  EXPECT_TRUE(Holds(text, "\n  density, resistivity: ASM Handbook Vol. 1 (1990)\n"));
}

TEST(MaterialListing, OneMaterialInFullWithWhatASetAndItsCardTake) {
  std::ostringstream out;
  // A lower-case name has to find the entry, while the listing opens with the library's own
  // spelling.
  ASSERT_EQ(MaterialsCommand("aisi-1010", out), 0);
  const std::string text = out.str();
  EXPECT_EQ(text.find("AISI-1010: Mild steel AISI 1010, hot rolled\n"), 0u);
  EXPECT_TRUE(Holds(text, "\nresistivity   1.43E-07  ohm-m   ASM Handbook Vol. 1 (1990)\n"));
  EXPECT_TRUE(Holds(text, "\nD             40.4      1/s     Cowper and Symonds"));
  EXPECT_TRUE(Holds(text,
                    "\n  Density=7870 RHOT=1.43E-07 Strength=5.21E+08 InitialCond=.002 "
                    "HardeningExponent=.171\n"));
  EXPECT_TRUE(Holds(text, "\n  strain_limit=0.247 D=40.4 p=5\n"));
  // Empties the stream, so the next check cannot match text of the first listing.
  out.str("");
  MaterialsCommand("AA6061-O", out);
  EXPECT_TRUE(Holds(out.str(), "strain_limit=0.223 (no rate law: no published fit"));
  EXPECT_THROW(MaterialsCommand("AA6061-O", out, true), StudyUsageError);
  // The message matters as well as the type, so the exception is caught and compared; ADD_FAILURE
  // covers the case that nothing is thrown.
  try {
    MaterialsCommand("AA7075-T6", out);
    ADD_FAILURE() << "an unknown material was shown";
  } catch (const StudyUsageError& e) {
    EXPECT_EQ(std::string(e.what()),
              "no material 'AA7075-T6' in the library (it has " + MaterialNameList() + ")");
  }
}

}  // namespace
}  // namespace vortanx
