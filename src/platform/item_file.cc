/*
 * Reads and writes lines of comma-separated texts and numbers. ItemReader walks once through a
 * content string: each read first calls SkipLeading, then takes one item and the separator after
 * it, so pos_ rests where the next item may begin. The numeric reads all pass through
 * ReadNumberItem and ParseNumberText, which is lenient, while NumberItemValue first checks that
 * the item is a number from end to end. ItemWriter builds the line in the other direction, with
 * Separate placing the commas.
 */
#include "platform/item_file.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"

namespace vortanx {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// Collects the accepted characters in a form strtod understands and converts them at the end.
// Blanks between digits are dropped, so "1 000" gives 1000, while "12abc" gives 12.
double ParseNumberText(std::string_view text) {
  std::string digits;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipBlanks();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) digits += text[i++];
  bool sawDigit = false, sawPoint = false;
  for (;; ++i) {
    skipBlanks();
    if (i >= text.size()) break;
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
      sawDigit = true;
    } else if (c == '.' && !sawPoint) {
      digits += c;
      sawPoint = true;
    } else {
      break;
    }
  }
  if (!sawDigit) return 0;
  skipBlanks();
  // The exponent is added only when it has a digit, so "1E" reads as 1. D is rewritten as e, since
  // strtod does not know it: "1D+3" becomes "1e+3", which is 1000.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exp = "e";
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    bool expDigit = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      exp += text[j++];
      expDigit = true;
    }
    if (expDigit) digits += exp;
  }
  return std::strtod(digits.c_str(), nullptr);
}

// On return pos_ is at a character of an item, so the reads may look at text_[pos_] without a
// check of their own.
void ItemReader::SkipLeading() {
  while (pos_ < text_.size() &&
         (text_[pos_] == ' ' || text_[pos_] == '\t' || IsLineEnd(text_[pos_])))
    ++pos_;
  // A DOS end-of-file mark ends the content.
  if (pos_ < text_.size() && text_[pos_] == '\x1a') pos_ = text_.size();
  if (pos_ >= text_.size()) throw ProgramError(kInputPastEnd, "Input past end of file");
}

// Takes at most one comma, so "1,,2" has an empty item in the middle, which reads as the number 0.
// Line ends are left for the next SkipLeading.
void ItemReader::SkipSeparator() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
}

// Moves pos_, but only over characters the next read would skip anyway, so calling it between
// reads changes no item.
bool ItemReader::AtEnd() {
  while (pos_ < text_.size() &&
         (text_[pos_] == ' ' || text_[pos_] == '\t' || IsLineEnd(text_[pos_])))
    ++pos_;
  return pos_ >= text_.size() || text_[pos_] == '\x1a';
}

std::string ItemReader::ReadText() {
  SkipLeading();
  ++items_;
  std::string item;
  if (text_[pos_] == '"') {
    // Commas and line ends inside the quotes belong to the text. Without a closing quote the item
    // takes all the rest of the content.
    const auto close = text_.find('"', pos_ + 1);
    const auto end = close == std::string::npos ? text_.size() : close;
    item = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = close == std::string::npos ? text_.size() : close + 1;
    SkipSeparator();
    return item;
  }
  while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_]))
    item += text_[pos_++];
  while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
  return item;
}

std::string ItemReader::ReadNumberItem() {
  SkipLeading();
  // Counted only once SkipLeading has found an item, so a read past the end leaves the count
  // alone.
  ++items_;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ' ' && text_[pos_] != '\t' &&
         !IsLineEnd(text_[pos_]))
    ++pos_;
  std::string item = text_.substr(start, pos_ - start);
  SkipSeparator();
  return item;
}

double ItemReader::ReadNumber() { return ParseNumberText(ReadNumberItem()); }

std::optional<double> NumberItemValue(std::string_view item) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < item.size() && std::isdigit(static_cast<unsigned char>(item[i]))) ++i;
    return i - from;
  };
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < item.size() && item[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // At least one digit is needed before or after the point: "5." and ".5" pass, "." does not.
  if (mantissa == 0) return std::nullopt;
  if (i < item.size() && std::string_view("EeDd").find(item[i]) != std::string_view::npos) {
    ++i;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  // Anything left over makes the item invalid: "5000x" stops at the x, whereas ParseNumberText
  // alone would return 5000.
  if (i != item.size()) return std::nullopt;
  return ParseNumberText(item);
}

float ItemReader::ReadSingle() {
  const double value = ReadNumber();
  // Tested while still a double, because converting a value outside the range of float is
  // undefined. items_ already counts this item, so the message numbers items from 1.
  if (!FitsSingle(value))
    throw ProgramError(kOverflow, "Overflow: item " + std::to_string(items_) +
                                      " is too large for a single-precision number");
  return static_cast<float>(value);
}

int ItemReader::ReadInteger() { return RoundToInt16(ReadNumber()); }

void ItemWriter::Separate() {
  if (!first_) line_ += ',';
  first_ = false;
}

ItemWriter& ItemWriter::Text(std::string_view text) {
  Separate();
  line_ += '"';
  line_ += text;
  line_ += '"';
  return *this;
}

ItemWriter& ItemWriter::Number(float value) {
  // Checked before Separate, so a refused number leaves neither a comma nor a changed first_
  // behind.
  if (!std::isfinite(value)) throw ProgramError(kOverflow, "Overflow: a number too large to store");
  Separate();
  line_ += NumberItem(value);
  return *this;
}

ItemWriter& ItemWriter::Integer(int value) {
  Separate();
  line_ += std::to_string(value);
  return *this;
}

}  // namespace vortanx
