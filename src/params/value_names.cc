#include "params/value_names.h"

#include <cctype>
#include <cmath>

#include "platform/item_file.h"
#include "platform/number_text.h"

namespace vortanx {

std::optional<int> ValueNumberOf(std::string_view name) {
  for (std::size_t i = 0; i < kValueNames.size(); ++i) {
    const std::string_view candidate = kValueNames[i];
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t c = 0; c < name.size() && same; ++c)
      same = std::tolower(static_cast<unsigned char>(name[c])) ==
             std::tolower(static_cast<unsigned char>(candidate[c]));
    if (same) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

std::string ValueNameList() {
  std::string list;
  for (const char* name : kValueNames) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

std::optional<float> StoredValue(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 3.4028234663852886e38) return std::nullopt;
  float stored = static_cast<float>(value);
  // Seven digits read back to the same single almost always; the few singles whose text reads
  // back to a neighbour settle on that neighbour within a step or two.
  for (int i = 0; i < 4; ++i) {
    const float again = static_cast<float>(ParseNumberText(NumberItem(stored)));
    if (again == stored) return stored;
    stored = again;
  }
  return stored;
}

}  // namespace vortanx
