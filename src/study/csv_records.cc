/*
 * Walks the text once, character by character, with a quoted flag deciding whether commas, quotes
 * and line ends are data or structure.
 */
#include "study/csv_records.h"

namespace vortanx {

std::optional<std::vector<std::vector<std::string>>> CsvRecords(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, any = false;
  auto endField = [&] {
    record.push_back(field);
    field.clear();
  };
  auto endRecord = [&] {
    // `any` separates a blank line from a line holding just "", which is a record of one empty
    // field. In CR LF the CR ends the record and the LF finds nothing to add.
    if (any || !record.empty()) {
      endField();
      records.push_back(record);
    }
    record.clear();
    field.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      endField();
      any = true;
    } else if (c == '\n' || c == '\r') {
      endRecord();
    } else {
      field += c;
      any = true;
    }
  }
  if (quoted) return std::nullopt;
  endRecord();
  return records;
}

}  // namespace vortanx
