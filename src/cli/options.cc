#include "cli/options.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "platform/command_error.h"
#include "platform/program_error.h"

namespace vortanx::cli {

CLI::Validator Check(std::function<bool(const std::string&)> ok,
                     std::function<std::string(const std::string&)> message) {
  return CLI::Validator([ok = std::move(ok), message = std::move(message)](
                            std::string& text) { return ok(text) ? std::string() : message(text); },
                        "");
}

std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t least,
                                         std::uint64_t most) {
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, v);
  if (text.empty() || error != std::errc() || stop != end || v < least || v > most)
    return std::nullopt;
  return v;
}

CLI::Validator WholeNumberCheck(std::uint64_t least, std::uint64_t most,
                                std::function<std::string(const std::string&)> message) {
  return CLI::Validator(
      [least, most, message = std::move(message)](std::string& text) {
        const std::optional<std::uint64_t> v = WholeNumber(text, least, most);
        if (!v) return message(text);
        text = std::to_string(*v);
        return std::string();
      },
      "");
}

void DirOption(CLI::App& app, std::string& dir) {
  app.add_option("--dir", dir, "the workspace folder (default: the current directory)")
      ->type_name("DIR");
}

void JobsOption(CLI::App& app, int& jobs, const char* byDefault) {
  app.add_option("--jobs", jobs,
                 "runs at once, 1 to " + std::to_string(kMostJobs) + " (default " + byDefault + ")")
      ->type_name("N")
      ->transform(WholeNumberCheck(1, kMostJobs, [](const std::string& t) {
        return "--jobs needs a whole number from 1 to " + std::to_string(kMostJobs) + ", not '" +
               t + "'";
      }));
}

void UnitsOption(CLI::App& app, std::string& units, const char* what) {
  app.add_option("--units", units, what)
      ->type_name("SI|MKS|English")
      ->check(Check([](const std::string& t) { return UnitSystemFromText(t).has_value(); },
                    [](const std::string&) { return "--units takes SI, MKS or English"; }));
}

Workspace CommandWorkspace(const std::filesystem::path& dir) {
  try {
    return Workspace::Open(dir);
  } catch (const ProgramError& e) {
    throw std::runtime_error(e.detail() + " (create one with 'vortanx init " + dir.string() + "')");
  }
}

const std::string& OneName(const std::vector<std::string>& names, const char* what) {
  if (names.empty()) throw UsageError("no " + std::string(what));
  if (names.size() > 1)
    throw UsageError("one " + std::string(what) + " only ('" + names[1] + "' is a second)");
  return names[0];
}

std::vector<std::string> ParameterFileNames(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(ParameterFileNameOf(name));
  return files;
}

}  // namespace vortanx::cli
