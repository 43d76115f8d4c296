/*
 * Checks the material library and the material card from lookup to disk: names are found, values
 * agree with their data and with the entry limits, a material is laid over the default parameter
 * set, and damaged text is refused with a message that names the fault. The library tests take
 * their entries from FindMaterial and MaterialLibrary, and the parser test rebuilds its input from
 * a real entry. The card tests share a fixture whose workspace lies in a temporary directory.
 */
#include "params/materials.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "params/default_set.h"
#include "params/limits.h"
#include "params/value_names.h"
#include "platform/program_error.h"
#include "testing/faulty_file_ops.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

// The values of the library that lie outside the parameter set's limits, and why.
struct Exceedance {
  const char* material;
  const char* value;
};
constexpr Exceedance kKnownExceedances[] = {
    // Stainless steel conducts some 25 times worse than aluminium: 7.2E-07 ohm-m is above the
    // RHOT limit of 2E-07 that the entry form sets for tube materials.
    {"AISI-304", "RHOT"},
};

TEST(MaterialLibrary, HoldsTheNamedAlloysFoundInAnyCase) {
  const char* names[] = {"AA1100-O",  "AA6061-O", "AA6061-T6", "AA5052-H32",
                         "AA6060-T4", "C11000-O", "AISI-1010", "AISI-304"};
  for (const char* name : names) {
    const Material* m = FindMaterial(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->name, name);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Compares pointers, not contents: both spellings must lead to the same library entry.
    EXPECT_EQ(FindMaterial(lower), m) << lower;
  }
  EXPECT_EQ(FindMaterial("AA7075-T6"), nullptr);
  // Two alloys begin with this text, so a lookup that took prefixes would answer here; only a
  // whole name may match.
  EXPECT_EQ(FindMaterial("AA6061"), nullptr);
  EXPECT_EQ(MaterialNameList().find("AA1100-O, AA6061-O, AA6061-T6"), 0u);
}

TEST(MaterialLibrary, EveryEntryLiesInsideTheEntryLimitsOrSaysWhichItExceeds) {
  std::set<std::pair<std::string, std::string>> outside;
  for (const Material& m : MaterialLibrary()) {
    const ParameterSet set = WithMaterial(DefaultParameterSet(), m);
    // Three numberings meet here: k is the value's number from 1, the limits go by form field k +
    // 1 and the names by index k - 1. RHOT is value 15, so it is checked as field 16 and named by
    // index 14.
    for (int k : kMaterialValueNumbers)
      if (!WithinLimits(k + 1, set.Value(k))) outside.insert({m.name, kValueNames[k - 1]});
  }
  std::set<std::pair<std::string, std::string>> known;
  for (const Exceedance& e : kKnownExceedances) known.insert({e.material, e.value});
  // Equality works both ways: a new value outside its limits fails, and so does an entry of
  // kKnownExceedances that no longer exceeds them.
  EXPECT_EQ(outside, known);
}

// Every value has its source; the Swift fits reproduce the yield and tensile strength they were
// fitted to; the limit is the true strain of the elongation at break; D and p come as a pair.
TEST(MaterialLibrary, ValuesAreSourcedAndTheFitsHoldTheirData) {
  for (const Material& m : MaterialLibrary()) {
    SCOPED_TRACE(m.name);
    EXPECT_FALSE(m.description.empty());
    for (const MaterialValue& v : m.values)
      EXPECT_TRUE(v.quantity == "description" || !v.source.empty()) << v.quantity;
    // The Swift curve is K (eps0 + e)^n, which at e = 0 must give the yield strength. With the
    // AA6061-T6 figures 380e6, 0.002 and 0.052 that is 380e6 x 0.724, about 275 MPa; at the
    // largest load 380e6 x 0.8575 x exp(-0.05) gives about 310 MPa. The ratios to the tabulated
    // strengths may be off by 0.5 %.
    const double k = m.swiftK, e0 = m.swiftEps0, n = m.swiftN;
    EXPECT_NEAR(k * std::pow(e0, n) / m.yieldStrength, 1, 0.005);
    // At the largest load (d sigma / d eps = sigma, so eps = n - eps0) the engineering stress
    // is the true stress times exp(-eps).
    EXPECT_NEAR(k * std::pow(n, n) * std::exp(e0 - n) / m.tensileStrength, 1, 0.005);
    // Elongation is a percentage, so the true strain is ln(1 + e / 100): 12 % gives 0.1133, and a
    // stored 0.113 lies within the tolerance.
    EXPECT_NEAR(m.strainLimit, std::log1p(m.elongation / 100), 0.0005);
    EXPECT_EQ(m.rateD.has_value(), m.rateP.has_value());
  }
  const Material& t6 = *FindMaterial("AA6061-T6");
  EXPECT_EQ(t6.rateD, 6500);
  EXPECT_EQ(t6.rateP, 4);
  EXPECT_EQ(t6.swiftK, 380e6);
  EXPECT_FALSE(FindMaterial("AA6061-O")->rateD);
}

TEST(MaterialLibrary, RefusesADamagedFileNamingTheLine) {
  const std::string head = "# a comment\nmaterial,quantity,value,unit,source,note\n";
  std::string entry;
  for (const MaterialValue& v : FindMaterial("AA6061-O")->values)
    entry += "X," + v.quantity + ",\"" + v.value + "\"," + v.unit + ",src,\n";
  // Changes the first occurrence only. `from` must occur in the entry: replace throws
  // std::out_of_range when find returns npos.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = entry;
    text.replace(text.find(from), from.size(), to);
    return head + text;
  };
  // The unchanged entry has to parse, or the refusals below could come from something other than
  // the planted fault.
  ASSERT_EQ(ParseMaterialLibrary(head + entry).size(), 1u);
  EXPECT_EQ(ParseMaterialLibrary(head + entry)[0].density, 2700);
  // A fault in one row is reported at that row, while one that shows only for the entry as a
  // whole, such as D without p or a missing density, is reported at the entry's first line, 3.
  const struct {
    std::string text, fault;
  } cases[] = {
      {"material,quantity,value\n", "line 1: a row has 6 columns, not 3"},
      {head + "X,description,a,text,,\nX,density,1,kg/m^3\n", "line 4: a row has 6 columns"},
      {replaced("density,\"2700\",kg/m^3", "density,\"2700\",g/cm^3"),
       "line 4: density is in kg/m^3, not 'g/cm^3'"},
      {replaced("\"2700\"", "\"27OO\""), "line 4: density of X is not a positive number: '27OO'"},
      {replaced("X,n,", "X,hardening,"), "line 11: unknown quantity 'hardening'"},
      {replaced("X,n,", "X,K,"), "line 11: X has K twice"},
      {head + entry + "X,D,100,1/s,src,\n", "line 3: X has D without p"},
      {head + entry + entry, "line 13: X has description twice"},
      {head + "X,density,1,kg/m^3,s,\n", "line 3: X does not start with its description"},
      {head + "X,description,\"a,b\",text,,\n", "line 3: X has no density"},
      {head + "X,description,\"open,text,,\n", "line 3: a quoted field does not end"},
  };
  for (const auto& c : cases) {
    try {
      ParseMaterialLibrary(c.text);
      ADD_FAILURE() << "accepted: " << c.fault;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

TEST(MaterialLibrary, SetsTheFiveMaterialValuesAndKeepsTheRest) {
  const ParameterSet base = DefaultParameterSet();
  const ParameterSet set = WithMaterial(base, *FindMaterial("AA6061-T6"));
  // Density is not in the list because the default set already holds this alloy's value; C11000-O
  // below changes all five.
  EXPECT_EQ(ChangedValueNames(base, set),
            (std::vector<std::string>{"RHOT", "Strength", "InitialCond", "HardeningExponent"}));
  EXPECT_EQ(set.RHOT, 4.01e-8f);
  EXPECT_EQ(set.Strength, 3.8e8f);
  EXPECT_EQ(set.InitialCond, 0.002f);
  EXPECT_EQ(set.HardeningExponent, 0.052f);
  EXPECT_EQ(set.SetName, base.SetName);
  EXPECT_EQ(set.Description, base.Description);
  // Stored as the file holds them: the set reads back from its line unchanged.
  const ParameterSet again = ParameterSetFromText(ParameterFileLine(set));
  EXPECT_TRUE(ChangedValueNames(set, again).empty());
  EXPECT_EQ(ChangedValueNames(base, WithMaterial(base, *FindMaterial("C11000-O"))),
            (std::vector<std::string>{"Density", "RHOT", "Strength", "InitialCond",
                                      "HardeningExponent"}));
}

class MaterialCardTest : public ::testing::Test {
 protected:
  // Must stay declared before ws_, which is initialised from its path: members are built in the
  // order of their declaration.
  TempDir temp_;
  Workspace ws_{temp_.path()};
};

TEST_F(MaterialCardTest, WritesAndReadsBackBesideTheParameterFile) {
  // A set without a card is an empty result, not an error.
  EXPECT_FALSE(ReadMaterialCard(ws_, "T6"));
  const MaterialCard card = MaterialCardOf(*FindMaterial("AA6061-T6"));
  WriteMaterialCard(ws_, "T6.PAR", card);
  EXPECT_TRUE(std::filesystem::is_regular_file(temp_.path() / "T6.MAT"));
  EXPECT_EQ(ReadMaterialCard(ws_, "t6"), card);
  EXPECT_EQ(ReadMaterialCard(ws_, "T6.par")->material, "AA6061-T6");
  EXPECT_EQ(ws_.Read("T6.MAT"),
            "# Material card of T6.PAR (D in 1/s; strain_limit a true hoop strain)\r\n"
            "material=AA6061-T6\r\nstrain_limit=0.113\r\nD=6500\r\np=4\r\n");
  // A card without a rate law, written by hand: keys in any case and order, LF line ends.
  ws_.Write("HAND.MAT", "\n  Strain_Limit = 0.25\n# no rate law\nMATERIAL=my alloy\n");
  EXPECT_EQ(ReadMaterialCard(ws_, "HAND"), (MaterialCard{"my alloy", 0.25, {}, {}}));
  const MaterialCard empty;
  // A card with nothing set still makes a file, and reading it gives a card equal to the empty
  // one, unlike the missing file above, which gives no card at all.
  WriteMaterialCard(ws_, "NONE", empty);
  EXPECT_EQ(ReadMaterialCard(ws_, "NONE"), empty);
}

TEST_F(MaterialCardTest, RefusesADamagedCardInOneLine) {
  // Keys are compared in any case, so d repeats D, and the message quotes the key as typed. D
  // without p carries no line number because it is a fault of the card as a whole.
  const struct {
    const char *text, *fault;
  } cases[] = {
      {"material=X\nD 6500\n", "Damaged material card BAD.MAT, line 2: 'D 6500' is not key=value"},
      {"D=6500\np=4\nd=1\n", "Damaged material card BAD.MAT, line 3: d is given twice"},
      {"strain=0.2\n", "line 1: unknown key 'strain' (the keys are material, strain_limit, D, p)"},
      {"strain_limit=0.2x\n", "line 1: strain_limit is not a positive number: '0.2x'"},
      {"strain_limit=-0.2\n", "line 1: strain_limit is not a positive number: '-0.2'"},
      {"D=inf\np=4\n", "line 1: D is not a positive number: 'inf'"},
      {"material=\n", "line 1: the material has no name"},
      {"D=6500\n", "Damaged material card BAD.MAT: D without p"},
  };
  for (const auto& c : cases) {
    ws_.Write("BAD.MAT", c.text);
    try {
      ReadMaterialCard(ws_, "BAD");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ProgramError& e) {
      EXPECT_TRUE(e.isFileFault());
      EXPECT_NE(e.detail().find(c.fault), std::string::npos) << e.detail();
      EXPECT_EQ(e.detail().find('\n'), std::string::npos);
    }
  }
}

TEST_F(MaterialCardTest, AFailedWriteLeavesTheOldCard) {
  WriteMaterialCard(ws_, "T6", MaterialCardOf(*FindMaterial("AA6061-T6")));
  test::FaultyFileOps files;
  // Leaves too little room for a card, so the write through `full` has to fail with kDiskFull.
  files.SetRoom(10);
  const Workspace full(temp_.path(), files);
  try {
    WriteMaterialCard(full, "T6", MaterialCardOf(*FindMaterial("AA6061-O")));
    ADD_FAILURE() << "a full disk took the card";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kDiskFull);
  }
  // Read through ws_, which works in the same directory without the limit. The two cards name
  // different materials, so a replaced or cut-off card would show.
  EXPECT_EQ(ReadMaterialCard(ws_, "T6")->material, "AA6061-T6");
}

}  // namespace
}  // namespace vortanx
