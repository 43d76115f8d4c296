// Item files: one line of comma-separated items, texts between double quotes, numbers in the
// free number format without blanks, ended by CR LF. Settings, parameter and comparison files
// are all written and read with these two classes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vortanx {

// Reads items one after another by the reading rules: leading blanks and line ends are
// skipped; a quoted text runs to the next double quote and the comma after it is skipped; an
// unquoted text runs to the next comma or the end of the line; a number (optional sign,
// decimal point, exponent with E or D) ends at a blank, a comma or the end of the line. The
// end of a line ends an item like a comma, so items may be split over lines.
// Reading past the last item throws ProgramError(62).
class ItemReader {
 public:
  explicit ItemReader(std::string content) : text_(std::move(content)) {}

  std::string ReadText();
  // The number read as a decimal in double precision; a non-numeric item reads as 0.
  double ReadNumber();
  // The text of the next number item, as ReadNumber takes it (to a blank, a comma or the end
  // of the line), for a reader that checks it with NumberItemValue.
  std::string ReadNumberItem();
  // How many items were read so far.
  int ItemsRead() const { return items_; }
  // The number as a single. One that does not fit a single (1E+39, 1D+39, 1E+400) raises
  // ProgramError(6) naming the item: a file never yields an infinite value.
  float ReadSingle();
  // An integer item (a 16-bit flag or count), rounded half to even.
  int ReadInteger();
  // True when nothing but blanks and line ends is left.
  bool AtEnd();

 private:
  void SkipLeading();
  void SkipSeparator();
  std::string text_;
  std::size_t pos_ = 0;
  int items_ = 0;  // items read so far
};

// Collects items for one line. REQUIRES: texts hold no double quote (the format cannot
// store one; callers refuse such a text before they get here). A number that is not finite
// raises ProgramError(6): it would read back as 0, so no file ever holds one.
class ItemWriter {
 public:
  ItemWriter& Text(std::string_view text);
  ItemWriter& Number(float value);
  ItemWriter& Integer(int value);
  // The finished line, items separated by commas, ended by CR LF.
  std::string Line() const { return line_ + "\r\n"; }

 private:
  void Separate();
  std::string line_;
  bool first_ = true;
};

// True when the text can be stored as a quoted item (it holds no double quote).
inline bool StorableText(std::string_view text) { return text.find('"') == std::string_view::npos; }

// Parses the numeric prefix of `text` the way a typed or read number is taken: blanks are
// skipped, reading stops at the first character that cannot continue a number, D is taken as
// an exponent letter like E, and an empty or non-numeric text reads as 0.
double ParseNumberText(std::string_view text);

// The value of a number item that is wholly a number in the form an item file holds: an
// optional sign, digits with an optional decimal point (".5", "5."), an optional exponent of E
// or D, an optional sign and digits. Empty for anything else ("5O00", "abc", "5000x", "", "1E"),
// so that a damaged number is told from a good one.
std::optional<double> NumberItemValue(std::string_view item);

}  // namespace vortanx
