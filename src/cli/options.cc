/*
 * Declares the options several commands share and turns their parsed values into what the commands
 * run with. Checks attached to an option run while CLI11 parses and give the error line in the
 * program's words; the functions that take parsed values run afterwards and rely on those checks.
 * An option that is not given leaves its variable as the caller set it, and that is how later
 * steps tell given from not given. The variables are bound by reference, so they must outlive the
 * parsing.
 */
#include "cli/options.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "platform/command_error.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "study/grid.h"

namespace vortanx::cli {

// CLI11 reads an empty result as success and any other text as the error, so `message` must never
// return an empty string.
CLI::Validator Check(std::function<bool(const std::string&)> ok,
                     std::function<std::string(const std::string&)> message) {
  return CLI::Validator([ok = std::move(ok), message = std::move(message)](
                            std::string& text) { return ok(text) ? std::string() : message(text); },
                        "");
}

// std::from_chars on an unsigned type takes no sign, space or prefix, and reports a number too
// large for 64 bits as an error. It stops at the first character that is no digit, so "3.0" is
// caught by comparing `stop` with the end of the text.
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
        // Rewriting the text reaches the option only when this validator is attached with
        // transform(); check() would hand it a copy. "010" becomes "10" here.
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

// Each number is checked to be at least 1 or above 0, so a 0 left in `args` can only mean that the
// option was not given. ModelChoiceOf depends on this; a range that let 0 in would break it.
void ModelOptions(CLI::App& app, ModelArgs& args) {
  app.add_option("--model", args.model,
                 "quasi-static (the program's own, the default) or coupled (the circuit-tube "
                 "model: coil, bank and tube rings as one circuit)")
      ->type_name("quasi-static|coupled")
      ->check(Check([](const std::string& t) { return ModelNamed(t).has_value(); },
                    [](const std::string& t) {
                      return "--model takes quasi-static or coupled, not '" + t + "'";
                    }));
  app.add_option("--segments", args.segments,
                 "coupled model: axial segments of the tube (default: half a pitch each)")
      ->type_name("M")
      ->transform(WholeNumberCheck(1, coupled::kMostSegments, [](const std::string& t) {
        return "--segments needs a whole number from 1 to " +
               std::to_string(coupled::kMostSegments) + ", not '" + t + "'";
      }));
  app.add_option("--layers", args.layers,
                 "coupled model: layers through the wall (default: a third of a skin depth each)")
      ->type_name("K")
      ->transform(WholeNumberCheck(1, coupled::kMostLayers, [](const std::string& t) {
        return "--layers needs a whole number from 1 to " + std::to_string(coupled::kMostLayers) +
               ", not '" + t + "'";
      }));
  // `name` is kept as a pointer and used when a check fails, so pass a string literal. A value
  // that is not a number at all also fails, as does NaN, for which the comparison with 0 is false.
  auto positive = [](const char* name, double most) {
    return Check(
        [most](const std::string& t) {
          const std::optional<double> v = ParseNumberArgument(t);
          return v && *v > 0 && *v <= most;
        },
        [name, most](const std::string& t) {
          return std::string(name) + " needs a number above 0 and at most " + NumberItem(most) +
                 ", not '" + t + "'";
        });
  };
  app.add_option("--solver-tol", args.solverTolerance,
                 "coupled model: the integrator's relative tolerance (default 3E-07)")
      ->type_name("REL")
      ->check(positive("--solver-tol", coupled::kMostSolverTolerance));
  app.add_flag("--crowbar", args.crowbar,
               "coupled model: short the bank when its voltage first reaches zero");
  app.add_option("--strain-limit", args.strainLimit,
                 "coupled model: the tube splits at this true hoop strain (default: the set's "
                 "material card, else none)")
      ->type_name("E")
      ->check(positive("--strain-limit", coupled::kMostStrainLimit));
}

ModelChoice ModelChoiceOf(const ModelArgs& args, const Workspace& workspace,
                          const std::string& parameterFile) {
  ModelChoice choice;
  // The option's check has let through only names ModelNamed knows, so the dereference holds. An
  // empty text keeps the default of ModelChoice.
  if (!args.model.empty()) choice.model = *ModelNamed(args.model);
  if (!choice.Coupled()) {
    // Names the first coupled-model option that was given, in this order, so the error speaks of
    // one option even when there are several: "--layers 4" alone gives "--layers needs --model
    // coupled".
    const char* given = args.segments          ? "--segments"
                        : args.layers          ? "--layers"
                        : args.crowbar         ? "--crowbar"
                        : args.strainLimit     ? "--strain-limit"
                        : args.solverTolerance ? "--solver-tol"
                                               : nullptr;
    if (given) throw UsageError(std::string(given) + " needs --model coupled");
    return choice;
  }
  coupled::Options& o = choice.coupled;
  o.segments = args.segments;
  o.layers = args.layers;
  // The tolerance keeps the default in coupled::Options unless one was given; the segments, layers
  // and strain limit are passed on even when they are 0.
  if (args.solverTolerance > 0) o.tolerance = args.solverTolerance;
  o.crowbar = args.crowbar;
  o.strainLimit = args.strainLimit;
  // Comes last, so that the material card is added to a choice that already holds the command
  // line's options.
  if (!parameterFile.empty()) return WithMaterialCard(choice, workspace, parameterFile);
  return choice;
}

// The check runs only on text that was given. A caller may therefore start with "" to mean "not
// given", but must test for that before it converts the text.
void UnitsOption(CLI::App& app, std::string& units, const char* what) {
  app.add_option("--units", units, what)
      ->type_name("SI|MKS|English")
      ->check(Check([](const std::string& t) { return UnitSystemFromText(t).has_value(); },
                    [](const std::string&) { return "--units takes SI, MKS or English"; }));
}

// Adds to the error the command that would create the workspace, with the folder as the user gave
// it.
Workspace CommandWorkspace(const std::filesystem::path& dir) {
  try {
    return Workspace::Open(dir);
  } catch (const ProgramError& e) {
    throw std::runtime_error(e.detail() + " (create one with 'vortanx init " + dir.string() + "')");
  }
}

// The name options are lists, so CLI11 accepts none or several and this function words the error.
// The result refers into `names`, which must outlive it. With three names the message quotes only
// the second.
const std::string& OneName(const std::vector<std::string>& names, const char* what) {
  if (names.empty()) throw UsageError("no " + std::string(what));
  if (names.size() > 1)
    throw UsageError("one " + std::string(what) + " only ('" + names[1] + "' is a second)");
  return names[0];
}

// Keeps the order and any repeats; an empty list gives an empty list.
std::vector<std::string> ParameterFileNames(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(ParameterFileNameOf(name));
  return files;
}

}  // namespace vortanx::cli
