// The Python module `vortanx`: parameter sets, runs in memory and design studies as NumPy
// arrays, over the same engine and study code as the command line.
//
// Every run goes through the calls the command line makes (RunVariant for the figures and
// series, WriteRunDataFiles for the six run data files), so a run's arrays and a sweep's columns
// equal what `vortanx run` and `vortanx sweep` write, number for number. Runs release the GIL:
// Python threads that run variants run in parallel. Errors are Python exceptions carrying the
// command line's words.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "params/default_set.h"
#include "params/materials.h"
#include "params/parameter_reference.h"
#include "params/parameter_set.h"
#include "params/value_names.h"
#include "platform/cp437.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/workspace.h"
#include "sim/coupled/coupled_run.h"
#include "sim/engine.h"
#include "sim/run_data.h"
#include "sim/run_data_file.h"
#include "sim/run_loader.h"
#include "sim/simulation.h"
#include "sim/start_finder.h"
#include "sim/worker_pool.h"
#include "study/csv_records.h"
#include "study/grid.h"
#include "study/new_set.h"
#include "study/sensitivity.h"
#include "study/solve.h"
#include "study/sweep.h"
#include "study/tolerance.h"
#include "study/tolerance_sampling.h"
#include "study/tolerance_summary.h"
#include "study/variant.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace vortanx::python {
namespace {

// The Python exceptions of the module; set when the module is imported.
py::handle errorType, usageErrorType, calculationFaultType;

// Makes the message the pending Python exception of the given type and throws error_already_set,
// which takes it over and carries it through the C++ frames to pybind11, where Python sees it
// raised. The GIL must be held here, so code under a gil_scoped_release has to leave that scope
// before it can report an error this way.
[[noreturn]] void ThrowPython(py::handle type, const std::string& message) {
  PyErr_SetString(type.ptr(), message.c_str());
  throw py::error_already_set();
}

// Runs `study` on a thread of its own with the GIL released, while this thread looks for Ctrl+C
// (Python's SIGINT handler) every 50 ms: on KeyboardInterrupt the study's cancel is set, no
// further run starts, and KeyboardInterrupt is raised once the runs in hand are done, as the
// command line stops. The study's own exceptions come back as they are.
void RunInterruptibly(const std::function<void(const std::atomic<bool>* cancel)>& study) {
  // These three outlive the block below because they are read or set on both sides of it: the
  // worker polls cancel while it runs, and interrupted and failure decide what is raised once the
  // GIL is held again.
  std::atomic<bool> cancel{false};
  bool interrupted = false;
  std::exception_ptr failure;
  {
    // The GIL stays released for the whole study except for the short signal checks, so other
    // Python threads go on running. The mutex, the condition variable and done live in this block,
    // and the worker uses them, so the join has to come before the block ends.
    py::gil_scoped_release release;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread worker([&] {
      try {
        // An exception that left the thread's function would end the process through
        // std::terminate, so it is kept as an exception_ptr and thrown again on the calling
        // thread.
        study(&cancel);
      } catch (...) {
        failure = std::current_exception();
      }
      // done changes under the mutex so that the waiting thread cannot test it, find it false and
      // then miss the notification before it sleeps.
      const std::lock_guard lock(mutex);
      done = true;
      finished.notify_one();
    });
    std::unique_lock lock(mutex);
    // wait_for returns true as soon as done is set, so a short study comes back at once; the body
    // runs just on a timeout. A study of 120 ms is looked at after about 50 and 100 ms.
    while (!finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
      // After the first Ctrl+C the exception is already pending, so no further signal check is
      // made and the loop does nothing but wait for the worker to finish.
      if (interrupted) continue;
      // The lock is dropped before the GIL is asked for: taking the GIL or running a Python signal
      // handler may take long, and the worker must be able to lock the mutex and report its end
      // meanwhile.
      lock.unlock();
      {
        py::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) interrupted = true;  // KeyboardInterrupt is now set
      }
      if (interrupted) cancel = true;
      lock.lock();
    }
    lock.unlock();
    // The join also makes the worker's writes, to failure and to whatever results the study filled
    // in, visible to this thread before they are read.
    worker.join();
  }
  // The interrupt goes before a failure of the study: with both, KeyboardInterrupt is raised and
  // the stored exception is dropped. error_already_set picks up the exception PyErr_CheckSignals
  // left pending on this thread, which needs the GIL, so it stands after the block.
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
}

// A command line message with its options named as the module's keywords.
std::string InPythonWords(std::string message) {
  // No replacement may contain the text it replaces: the loop below searches from the start of the
  // message again after each change and would never end. The part after the dashes, as in
  // force=True, is harmless because the search text includes the dashes.
  const std::pair<std::string_view, std::string_view> words[] = {
      {"--outside-limits", "outside_limits=True"},
      {"--auto-start", "auto_start=True"},
      {"--force", "force=True"},
      {"no --vary PARAM=DIST given", "no distributions given"},
      {"no --vary PARAM=VALUES given", "no values to vary given"}};
  for (const auto& [option, keyword] : words)
    for (std::size_t at; (at = message.find(option)) != std::string::npos;)
      message.replace(at, option.size(), keyword);
  return message;
}

// Runs `body`, turning the program's errors into the module's exceptions.
template <typename F>
auto Translated(F&& body) -> decltype(body()) {
  // Handlers are tried from the top, so an error type derived from ProgramError has to stay above
  // the ProgramError handler to keep its own exception. What matches none of them, such as a
  // Python exception raised inside the body, passes through unchanged.
  try {
    return body();
  } catch (const StudyUsageError& e) {
    ThrowPython(usageErrorType, InPythonWords(e.what()));
  } catch (const ToleranceCsvError& e) {
    ThrowPython(usageErrorType, e.what());
  } catch (const RunFileRefused& e) {
    // A damaged run data file, or files of two runs: the message starts with the file's name.
    ThrowPython(errorType, InPythonWords(e.what()));
  } catch (const ProgramError& e) {
    // ThrowPython does not return, so these lines act as a chain: a missing file becomes Python's
    // own FileNotFoundError, a calculation fault CalculationFault, and what is left the module's
    // Error with the line the program would report.
    if (e.code() == kFileNotFound) ThrowPython(PyExc_FileNotFoundError, e.what());
    if (e.isCalculationFault()) ThrowPython(calculationFaultType, e.what());
    ThrowPython(errorType, ReportOf(e).line);
  }
}

// A figure of a result column, as the sweep CSV holds it: a fault's row keeps only its bank
// energy and start factor.
std::optional<double> FaultFigure(const VariantResult& r, const std::string& column);

// The two figures are read straight from the result because ResultColumn is not relied on to give
// them for a fault; other columns go through it. Columns uses this function, while the properties
// of RunResult call ResultColumn themselves, so a sweep's row and a run's attribute can differ for
// a fault.
std::optional<double> FaultFigure(const VariantResult& r, const std::string& column) {
  if (r.ending == "fault") {
    if (column == "bank_energy_J") return r.bankEnergyJ;
    if (column == "init_factor") return r.initFactor;
  }
  return ResultColumn(r, column);
}

// A fault has no numeric results.
bool IsFault(const VariantResult& r) { return !ResultColumn(r, "points").has_value(); }

// Turns a value's name into its number, which counts from 1: set.Value(k) takes it as it is, while
// the name table is read at k - 1. An unknown name raises KeyError, as a Python mapping does, with
// the valid names in the text.
int ValueNumber(const std::string& name) {
  const std::optional<int> k = ValueNumberOf(name);
  if (!k) {
    // The message is a temporary that lives to the end of this statement, which is long enough
    // because PyErr_SetString makes a Python string of it.
    PyErr_SetString(PyExc_KeyError,
                    ("unknown parameter '" + name + "' (valid: " + ValueNameList() + ")").c_str());
    throw py::error_already_set();
  }
  return *k;
}

// The library entry of that name (any case); KeyError listing the names when there is none.
const Material& LibraryMaterial(const std::string& name) {
  const Material* material = FindMaterial(name);
  if (!material) {
    PyErr_SetString(
        PyExc_KeyError,
        ("no material '" + name + "' in the library (it has " + MaterialNameList() + ")").c_str());
    throw py::error_already_set();
  }
  return *material;
}

// `value` as a parameter file holds it.
float Stored(const std::string& name, double value) {
  // An empty result means the number cannot be held as a single. It is refused here by name, so a
  // set never receives a value its parameter file could not store.
  const std::optional<float> stored = StoredValue(value);
  if (!stored)
    ThrowPython(usageErrorType, name + "=" + std::to_string(value) +
                                    ": the value does not fit a single-precision number");
  return *stored;
}

// The type of a value given, for messages ("NoneType", "list").
std::string TypeName(const py::handle& value) {
  return py::cast<std::string>(py::type::handle_of(value).attr("__name__"));
}

// A text keyword's value; TypeError naming the keyword for anything but a str.
std::string TextArgument(const std::string& name, const py::handle& value) {
  if (!py::isinstance<py::str>(value))
    ThrowPython(PyExc_TypeError, name + " takes a text, not " + TypeName(value));
  return py::cast<std::string>(value);
}

// Works on a copy, in the order the keywords were given, and returns it at the end: when a keyword
// is refused the exception leaves and the base set is as it was. It serves the constructor, with
// the shipped set as base, as well as replace, with the set itself as base.
ParameterSet Replaced(const ParameterSet& base, const py::kwargs& values) {
  ParameterSet set = base;
  for (const auto& [key, value] : values) {
    const std::string name = py::cast<std::string>(key);
    if (name == "set_name") {
      // The name goes into the copy before it is checked; a refusal abandons the copy, so an
      // invalid name does not get out.
      set.SetName = TextArgument(name, value);
      Translated([&] {
        CheckNewSetName(set.SetName);
        return 0;
      });
    } else if (name == "description") {
      // Typed as UTF-8, stored in the parameter file's code page.
      const std::string text = TextArgument(name, value);
      set.Description = Translated([&] { return StoredDescription(text); });
    } else {
      // Whatever is not set_name or description must be a value's name. The lookup comes before
      // the type of the value is looked at, so an unknown name gives KeyError even when its value
      // is of a wrong type too.
      const int k = ValueNumber(name);
      double number = 0;
      if (py::isinstance<py::str>(value)) {
        // A text takes a unit of the value's kind, as the command line does: ODT="50mm".
        const std::string text = py::cast<std::string>(value);
        // Two kinds of refusal meet here: the parser may throw, which Translated turns into a
        // Python exception with the command's words, or return nothing for a text that is no
        // number, which is reported just below.
        const std::optional<double> typed =
            Translated([&] { return ParseValueArgument(kValueNames[k - 1], text); });
        if (!typed)
          ThrowPython(usageErrorType, std::string(kValueNames[k - 1]) + "='" + text +
                                          "': the value is not a number");
        number = *typed;
      } else if (PyNumber_Check(value.ptr()) && !py::isinstance<py::bool_>(value)) {
        // py::float_ converts as Python's float() does, so integers and NumPy scalars are taken
        // along with floats. A bool is kept out by the condition above: Python counts it as a
        // number, and VBank=True would otherwise be stored as 1.
        number = py::cast<double>(py::float_(py::reinterpret_borrow<py::object>(value)));
      } else {
        ThrowPython(PyExc_TypeError, std::string(kValueNames[k - 1]) +
                                         " takes a number or a text with a unit, not " +
                                         TypeName(value));
      }
      // Both ways of giving a value end here, so a text with a unit and a plain number get the
      // same rounding to single precision and the same refusal when they do not fit.
      set.Value(k) = Stored(kValueNames[k - 1], number);
    }
  }
  return set;
}

// A NumPy float32 array of items 1 to n of a series.
py::array_t<float> SeriesArray(const RunData::Series& series, int n) {
  py::array_t<float> array(n);
  // Item 0 of a series is not part of the run, so the copy starts one further on: with n = 3,
  // items 1, 2 and 3 become array elements 0, 1 and 2. The array owns its copy and stays valid
  // after the run result is gone; n = 0 gives an empty array.
  std::copy(series.begin() + 1, series.begin() + 1 + n, array.mutable_data());
  return array;
}

// The model keywords every run and study takes: model= and the coupled model's options.
struct ModelArgs {
  std::string model;
  // An empty optional is a keyword left at None. That has to stay distinct from a given value,
  // because ModelChoiceOf refuses an option of the coupled model that was given to the
  // quasi-static one.
  std::optional<int> segments, layers;
  std::optional<double> solverTol;
  // A plain bool, unlike its neighbours: crowbar=False cannot be told from leaving it out, so it
  // is accepted with either model and just crowbar=True needs the coupled one.
  bool crowbar = false;
  std::optional<double> strainLimit;
  std::optional<std::string> material;  // a library name: its card's constants and limit
};

[[noreturn]] void ThrowValueError(const std::string& message) {
  ThrowPython(PyExc_ValueError, message);
}

// The model choice of the keywords, checked as the command line checks --model and the
// coupled model's options (same ranges); ValueError names the keyword.
ModelChoice ModelChoiceOf(const ModelArgs& args) {
  // Settles the model first, then either refuses stray options and returns, or checks the numbers
  // and fills the coupled options, the material last. The callers do this before they start a run,
  // so a bad keyword costs no computing.
  ModelChoice choice;
  const std::optional<Model> model = ModelNamed(args.model);
  if (!model)
    ThrowValueError("model= takes 'quasi-static' or 'coupled', not " +
                    py::repr(py::str(args.model)).cast<std::string>());
  choice.model = *model;
  if (!choice.Coupled()) {
    // Names the first option found in this order, not the whole list: layers=4 with crowbar=True
    // and the quasi-static model gives "layers= needs model='coupled'".
    const char* given = args.segments      ? "segments="
                        : args.layers      ? "layers="
                        : args.solverTol   ? "solver_tol="
                        : args.crowbar     ? "crowbar="
                        : args.strainLimit ? "strain_limit="
                        : args.material    ? "material="
                                           : nullptr;
    if (given) ThrowValueError(std::string(given) + " needs model='coupled'");
    return choice;
  }
  coupled::Options& o = choice.coupled;
  // Returns 0 when the keyword was not given, the mark for a count that is to follow from the
  // geometry. The range starts at 1, so a 0 typed by the caller is refused rather than taken for
  // that mark.
  auto whole = [](const char* name, std::optional<int> value, int most) {
    if (!value) return 0;
    if (*value < 1 || *value > most)
      ThrowValueError(std::string(name) + " takes a whole number from 1 to " +
                      std::to_string(most) + ", not " + std::to_string(*value));
    return *value;
  };
  // The test is written as the negation of the accepted range because a comparison with NaN is
  // false: NaN is refused this way, where asking for at most 0 or above the limit would let it
  // through.
  auto positive = [](const char* name, std::optional<double> value, double most) {
    if (value && !(*value > 0 && *value <= most))
      ThrowValueError(std::string(name) + " takes a number above 0 and at most " +
                      NumberItem(most) + ", not " +
                      py::repr(py::float_(*value)).cast<std::string>());
  };
  o.segments = whole("segments=", args.segments, coupled::kMostSegments);
  o.layers = whole("layers=", args.layers, coupled::kMostLayers);
  positive("solver_tol=", args.solverTol, coupled::kMostSolverTolerance);
  // Without solver_tol= the tolerance that coupled::Options starts with stays in place; the
  // docstring prints that same default.
  if (args.solverTol) o.tolerance = *args.solverTol;
  o.crowbar = args.crowbar;
  positive("strain_limit=", args.strainLimit, coupled::kMostStrainLimit);
  // The limit has to be in the options before the material's card is applied below, so that the
  // card can leave a limit given by the caller alone. An unknown material name raises KeyError
  // from LibraryMaterial, not ValueError.
  if (args.strainLimit) o.strainLimit = *args.strainLimit;
  // A material of the library stands for the card `vortanx set --material` writes beside a
  // set: its rate constants, and its limit unless strain_limit= gives one.
  if (args.material)
    return WithMaterialCard(choice, MaterialCardOf(LibraryMaterial(*args.material)));
  return choice;
}

// One run's outcome as the module hands it out.
struct PyRunResult {
  // The figures also say how much of the data counts: the array properties read items 1 to
  // figures.points of the series.
  VariantResult figures;
  // Shared, so that copying the result does not copy the series.
  std::shared_ptr<RunData> data;
  // The time axis is not stored; time_us works it out from this step and the number of points.
  float timeStepUs = 0;
  std::string writtenTo;  // the workspace folder the run data files went to, or ""
  std::shared_ptr<const coupled::Result> coupledRun;  // a coupled run's record, else null
  // A run read back from its files (vortanx.load_run): its ending, end message, start factor
  // and (for the quasi-static model) plastic work are not known.
  bool stored = false;
  std::optional<ProfileFile> storedProfile;  // a stored coupled run's NAME.PRF
};

// The names of a list, "A", "A and B", "A, B and C".
std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  // For three names the separators are none, a comma, then " and "; for two names the second is
  // already the last and gets " and " alone. An empty list gives an empty text.
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// The stored run `name` of `folder` read back into the result vortanx.run returns: the series
// and trailer figures of the six run data files, the bank energy from the set, and a coupled
// run's profile, ledger and largest strain from its NAME.PRF.
PyRunResult LoadStoredResult(const std::filesystem::path& folder, const std::string& name,
                             bool force) {
  // A missing folder is reported before anything is opened, with a message that names the folder
  // rather than a file in it.
  if (!std::filesystem::is_directory(folder))
    ThrowPython(PyExc_FileNotFoundError, "No workspace folder " + folder.string());
  const StoredRun run = Translated([&] {
    // The parameter file is read first because the set name inside it, not the name the caller
    // gave, names the run data files to look for.
    const Workspace ws = Workspace::Open(folder);
    // Every missing run data file is named at once, rather than the first a load meets.
    const ParameterSet set = ReadParameterFile(ws, ParameterFileNameOf(name));
    std::vector<std::string> missing;
    for (const char* extension : kRunDataExtensions)
      if (!ws.Exists(set.SetName + extension)) missing.push_back(set.SetName + extension);
    // Thrown as the program's own error with the code for a missing file; Translated, around this
    // lambda, makes FileNotFoundError of it. The text lists the missing files together, for
    // example "A, B and C".
    if (!missing.empty())
      throw ProgramError(kFileNotFound, "File not found: " + NameList(missing) + " (no run of " +
                                            set.SetName + " in " + folder.string() + ")");
    // The age and consistency of the files are left to this call, which gets force for that;
    // errors it throws pass through the same translation as the ones above.
    return LoadStoredRun(ws, name, force);
  });
  PyRunResult result;
  result.stored = true;
  result.timeStepUs = run.set.TimeStep;
  result.data = std::make_shared<RunData>();
  result.data->NPTS = run.points;
  // The samples of a stored run count from 0 and a RunData series from 1, so each copy starts at
  // the second item: sample 0 becomes item 1. That is the layout SeriesArray reads, so the
  // properties need no separate path for a stored run.
  for (int v = 0; v < kVariableCount; ++v) {
    RunData::Series& series = SeriesOf(*result.data, v);
    std::copy(run.samples[v].begin(), run.samples[v].end(), series.begin() + 1);
  }
  // The figures as RunVariant works them out, from the trailers' first extremes.
  VariantResult& f = result.figures;
  f.points = run.points;
  // The product is formed in double and rounded once to single: 200 points of 0.5 us end at 100
  // us.
  f.endTimeUs = static_cast<float>(double(run.points) * double(run.set.TimeStep));
  // The trailers hold SI units and the figures do not: a growth of 0.002 m becomes 2 mm, a current
  // of 50000 A becomes 50 kA and a pressure of 3e7 N/m^2 becomes 30 MPa. The velocity needs no
  // conversion.
  f.deformationMm = static_cast<float>(double(run.firstExtreme[kDX]) * 1000);
  f.currentPeakKA = static_cast<float>(double(run.firstExtreme[kIC]) / 1000);
  f.pressurePeakMPa = static_cast<float>(double(run.firstExtreme[kPR]) / 1e6);
  f.velocityPeakMPerS = run.firstExtreme[kVL];
  f.bankEnergyJ = BankEnergy(run.set);
  // NaN marks a figure the files do not hold, and the properties of RunResult hand it out as None.
  // For a coupled run the plastic work and the efficiency are filled in below; the start factor
  // stays NaN.
  f.plasticWorkJ = f.efficiencyPct = f.initFactor = std::nanf("");
  if (run.profile) {
    // The coupled model's plastic work is its ledger's, which NAME.PRF holds.
    f.coupled = true;
    f.strainMax = run.profile->strainMax;
    f.plasticWorkJ = static_cast<float>(run.profile->ledger.plastic);
    // The condition above avoids dividing by zero for a set without bank energy, whose efficiency
    // then stays NaN. Otherwise 25 J of plastic work from a bank of 1250 J gives 2 %.
    if (f.bankEnergyJ != 0)
      f.efficiencyPct = static_cast<float>(double(f.plasticWorkJ) / double(f.bankEnergyJ) * 100);
    // The profile and ledger properties look here first. coupledRun stays null for a stored run,
    // since the solver's full record is not in the files.
    result.storedProfile = run.profile;
  }
  return result;
}

// Runs the set, raises or returns a fault, and after that writes files if a folder was given. A
// fault therefore leaves no run data behind, whichever way raise_on_fault is set.
PyRunResult RunSet(const ParameterSet& set, bool autoStart, std::optional<std::string> workspace,
                   bool raiseOnFault, const ModelChoice& model) {
  PyRunResult result;
  result.data = std::make_shared<RunData>();
  result.timeStepUs = set.TimeStep;
  {
    // Nothing in this block touches a Python object: the set, the figures and the series are plain
    // C++ data. The GIL is back at the closing brace, before the checks that may raise.
    py::gil_scoped_release release;
    // Stays empty unless the coupled model hands back a record. coupledRun is then null, which is
    // how the profile and ledger properties and the file writing below tell that there is nothing
    // to show.
    std::optional<coupled::Result> record;
    result.figures = RunVariant(set, RunMethod(autoStart, model), *result.data, &record);
    if (record) result.coupledRun = std::make_shared<const coupled::Result>(std::move(*record));
  }
  // RunVariant reports a fault in its result instead of throwing, so the exception has to be
  // raised here. With raise_on_fault=False the result goes back to the caller with the ending
  // "fault" and the message in it.
  if (IsFault(result.figures) && raiseOnFault)
    ThrowPython(calculationFaultType, result.figures.message);
  if (workspace && !IsFault(result.figures)) {
    Translated([&] {
      // The scratch data holds the run's series; the files take them with their trailers, as
      // `vortanx run` writes them.
      CheckRunDataName(set.SetName);
      const Workspace ws = Workspace::Open(*workspace);
      // Completing the trailers changes the data, so the files are made from a copy and the series
      // the caller receives stay as the run left them.
      RunData files = *result.data;
      // This is a local of the lambda, so when a write throws, unwinding takes the GIL back before
      // the handler in Translated creates the Python exception. Moved outside the lambda, it would
      // still be in force there.
      py::gil_scoped_release release;
      // Must come before the files are written, because the trailers are part of what
      // WriteRunDataFiles puts out.
      CompleteTrailers(files, set.VBank);
      WriteRunDataFiles(ws, set.SetName, files, &set);
      // A coupled run's bulge profile goes beside them, as `vortanx run --model coupled`
      // writes it (after the six, so the report takes it as this run's).
      if (result.coupledRun)
        ws.Write(set.SetName + kProfileExtension, ProfileFileText(set, *result.coupledRun));
      return 0;
    });
    // Reached just when the writing went through, since a failure has thrown by now; a non-empty
    // written_to therefore means the files were written.
    result.writtenTo = *workspace;
  }
  return result;
}

// Gives the set in the form of a constructor call, with the set name and the 22 values. The
// description is not shown, so the text does not tell two sets apart that differ in it alone.
std::string SetRepr(const ParameterSet& set) {
  std::string text =
      "vortanx.ParameterSet(set_name=" + py::repr(py::str(set.SetName)).cast<std::string>();
  for (int k = 1; k <= kValueCount; ++k)
    text += std::string(", ") + kValueNames[k - 1] + "=" + NumberItem(set.Value(k));
  return text + ")";
}

// The fields are bound read-only, so Python cannot change a material. The optional rate constants
// come out as None when empty, through the conversions of pybind11/stl.h.
void BindMaterials(py::module_& m) {
  py::class_<Material>(m, "Material", R"doc(
A tube material of the library, in SI units: density (kg/m^3), resistivity (ohm-m at 20 C),
yield_strength and tensile_strength (Pa), elongation (% at break), the Swift law
sigma = K*(eps0 + eps)^n (K in Pa), strain_limit (the true hoop strain at which a free tube is
taken to split), and the Cowper-Symonds D (1/s) and p, None where no published fit exists.
``values`` lists every value as the library file gives it, with its unit, source and note.)doc")
      .def_readonly("name", &Material::name)
      .def_readonly("description", &Material::description)
      .def_readonly("density", &Material::density)
      .def_readonly("resistivity", &Material::resistivity)
      .def_readonly("yield_strength", &Material::yieldStrength)
      .def_readonly("tensile_strength", &Material::tensileStrength)
      .def_readonly("elongation", &Material::elongation)
      .def_readonly("K", &Material::swiftK)
      .def_readonly("eps0", &Material::swiftEps0)
      .def_readonly("n", &Material::swiftN)
      .def_readonly("strain_limit", &Material::strainLimit)
      .def_readonly("D", &Material::rateD)
      .def_readonly("p", &Material::rateP)
      .def_property_readonly(
          "values",
          [](const Material& material) {
            // A new list of new dicts is built at each read, so a caller may change what it gets
            // without touching the material.
            py::list values;
            for (const MaterialValue& v : material.values)
              values.append(py::dict("quantity"_a = v.quantity, "value"_a = v.value,
                                     "unit"_a = v.unit, "source"_a = v.source, "note"_a = v.note));
            return values;
          })
      .def("__repr__", [](const Material& material) {
        return "vortanx.Material(" + py::repr(py::str(material.name)).cast<std::string>() + ")";
      });
  m.def(
      "materials", [] { return MaterialLibrary(); }, py::return_value_policy::copy,
      "The material library, as ``vortanx materials`` lists it: a list of vortanx.Material.");
  // The lambda's return type is deduced as a plain Material, so the reference LibraryMaterial
  // returns is copied and Python owns its object, apart from the library's entry.
  m.def(
      "material", [](const std::string& name) { return LibraryMaterial(name); }, py::arg("name"),
      "The library material of that name (any case). Raises KeyError, listing the names, for "
      "one the library does not have.");
}

// No method bound here changes a set: values are read as attributes or by name, and replace and
// with_material return new sets. The text and number rules for new values sit in Replaced, which
// the constructor uses too.
void BindParameterSet(py::module_& m) {
  py::class_<ParameterSet> cls(m, "ParameterSet", R"doc(
A parameter set: the 22 values of one forming set-up, its set name and description.

The values are single-precision numbers in the parameter file's units (V, uF, ohm, uH, m,
kg/m^3, ohm-m, N/m^2, us). Read them as attributes (``s.VBank``) or as a mapping
(``s["VBank"]``, ``dict(s)``). A set is not changed in place: ``s.replace(VBank=6500)`` gives
a copy with values replaced, each stored as a parameter file holds it.)doc");
  cls.def(
      py::init([](const py::kwargs& values) { return Replaced(DefaultParameterSet(), values); }),
      R"doc(
ParameterSet(**values): the shipped set (vortanx.shipped_set()) with the values given, as
``replace`` takes them (``ParameterSet(VBank=6000, ODT="55mm", set_name="HOT")``).)doc");
  // The set keeps its texts in the bytes of the parameter file's code page, so they are converted
  // to UTF-8 on the way out to Python.
  cls.def_property_readonly(
      "set_name", [](const ParameterSet& s) { return Cp437ToUtf8(s.SetName); },
      "The set name (at most 8 characters).");
  cls.def_property_readonly(
      "description", [](const ParameterSet& s) { return Cp437ToUtf8(s.Description); },
      "The set's description (stored in code page 437).");
  // One attribute for each value name. The name table counts from 0 and the values from 1, and the
  // docstrings come from the reference at the same place, so the two tables must keep the same
  // order.
  for (int k = 1; k <= kValueCount; ++k) {
    // k is captured by value, as the getter is called long after the loop has ended. Python
    // receives the stored single widened to a double, so a TimeStep given as 0.1 reads back as
    // 0.10000000149011612.
    cls.def_property_readonly(
        kValueNames[k - 1], [k](const ParameterSet& s) { return s.Value(k); },
        ParameterDocstring(ParameterReference()[static_cast<std::size_t>(k - 1)]).c_str());
  }
  // Raises KeyError for an unknown name, as a mapping should. The set name and the description are
  // not reachable this way, just as attributes.
  cls.def("__getitem__", [](const ParameterSet& s, const std::string& name) {
    return s.Value(ValueNumber(name));
  });
  cls.def("__len__", [](const ParameterSet&) { return kValueCount; });
  // Iterates over the names, not the values, like a dict. The iterator keeps the list it walks
  // alive.
  cls.def("__iter__", [](const ParameterSet&) {
    py::list names;
    for (const char* name : kValueNames) names.append(name);
    return py::iter(names);
  });
  // Asks for the number directly instead of going through ValueNumber, so that an unknown name
  // answers False and does not raise.
  cls.def("__contains__", [](const ParameterSet&, const std::string& name) {
    return ValueNumberOf(name).has_value();
  });
  // With this method present, dict(s) takes the set for a mapping: it calls keys and then fetches
  // each name through __getitem__. Without it Python would expect a sequence of pairs.
  cls.def(
      "keys",
      [](const ParameterSet&) {
        std::vector<std::string> names(kValueNames.begin(), kValueNames.end());
        return names;
      },
      "The 22 value names, in file order.");
  cls.def(
      "to_dict",
      [](const ParameterSet& s) {
        py::dict d;
        for (int k = 1; k <= kValueCount; ++k) d[kValueNames[k - 1]] = s.Value(k);
        return d;
      },
      "The 22 values as a dict, by name, in file order.");
  // Replaced takes the set as its first parameter, which becomes self here, and the rest as
  // keywords; a positional argument is refused.
  cls.def("replace", &Replaced, R"doc(
A copy of the set with the values given by name replaced, e.g. ``s.replace(VBank=6500)``;
``set_name`` and ``description`` may be replaced too. Values are stored as a parameter file holds
them. Raises KeyError for an unknown name.)doc");
  cls.def(
      "check",
      [](const ParameterSet& s, bool outsideLimits) {
        Translated([&] {
          CheckSetValues(s, outsideLimits);
          return 0;
        });
      },
      py::arg("outside_limits") = false, R"doc(
Checks the values as ``vortanx set`` does: each inside its entry limits (unless
``outside_limits``) and at most 1000 data points. Raises vortanx.UsageError naming the value
and its limits.)doc");
  cls.def(
      "with_material",
      [](const ParameterSet& s, const std::string& name) {
        return WithMaterial(s, LibraryMaterial(name));
      },
      py::arg("name"), R"doc(
A copy of the set with a library material's Density, RHOT, Strength, InitialCond and
HardeningExponent (see vortanx.materials()), e.g. ``s.with_material("AA6061-O")``; every other
value as it is. Raises KeyError, listing the library's names, for a name it does not have.)doc");
  cls.def(
      "write",
      [](const ParameterSet& s, const std::filesystem::path& workspace, bool force,
         bool outsideLimits, std::optional<std::string> material) {
        // The material is looked up before the folder is opened, so a misspelt name raises
        // KeyError and leaves the files as they were.
        std::optional<MaterialCard> card;
        if (material) card = MaterialCardOf(LibraryMaterial(*material));
        return Translated([&] {
          // The three checks run before the workspace is opened and anything is written, so a
          // refused set leaves an older file of the same name in place.
          CheckNewSetName(s.SetName);
          CheckDescription(s.Description);
          CheckSetValues(s, outsideLimits);
          const Workspace ws = Workspace::Open(workspace);
          // The card is handed over even when it is empty: that is how an older card beside the
          // set comes to be removed, so that it is not applied to the new set.
          WriteNewSetFiles(ws, s, card, force);
          return (ws.dir() / ws.PathOf(s.SetName + ".PAR").filename()).string();
        });
      },
      py::arg("workspace"), py::kw_only(), py::arg("force") = false,
      py::arg("outside_limits") = false, py::arg("material") = py::none(),
      R"doc(
Writes the set as SET_NAME.PAR into the workspace folder, as ``vortanx set`` does (checked
first; an existing file is replaced only with ``force``). With ``material`` (a library name),
that material's card goes beside it as SET_NAME.MAT (its rate constants and forming limit, for
the coupled model); without, an older SET_NAME.MAT is removed. Returns the path written.)doc");
  // Two sets are equal when they would be written as the same parameter file line, so a difference
  // that this text does not show does not count. As the class has __eq__ and no __hash__, pybind11
  // makes it unhashable: a set cannot be a dict key.
  cls.def("__eq__", [](const ParameterSet& a, const ParameterSet& b) {
    return ParameterFileLine(a) == ParameterFileLine(b);
  });
  cls.def("__repr__", &SetRepr);
}

// The properties are worked out when they are read, from one PyRunResult that either RunSet or
// LoadStoredResult has filled. The stored flag decides where a stored run has no answer and gives
// None.
void BindRunResult(py::module_& m) {
  py::class_<PyRunResult> cls(m, "RunResult", R"doc(
The outcome of one run: how it ended, its six series as float32 NumPy arrays of the run's
length (SI units: V, A, N/m^2, m/s, m, H), their time axis in microseconds, and the figures of
a sweep row. vortanx.run makes one; vortanx.load_run reads one back from a run's files.)doc");
  cls.def_property_readonly(
      "ending",
      [](const PyRunResult& r) -> py::object {
        if (r.stored) return py::none();
        return py::str(r.figures.ending);
      },
      "How the run ended: the code of the sweep CSV's ending column (None for a stored run).");
  cls.def_property_readonly(
      "message",
      [](const PyRunResult& r) -> py::object {
        if (r.stored) return py::none();
        return py::str(r.figures.message);
      },
      "The run's end message, or a fault's text (None for a stored run).");
  cls.def_property_readonly(
      "points", [](const PyRunResult& r) { return r.figures.points; }, "Accepted time steps.");
  cls.def_property_readonly(
      "normal",
      [](const PyRunResult& r) -> py::object {
        if (r.stored) return py::none();
        return py::bool_(r.figures.Normal());
      },
      "True for an end of the time span or deformation complete (None for a stored run).");
  cls.def_property_readonly(
      "time_us",
      [](const PyRunResult& r) {
        // Each time is a product of its own, formed in double, so rounding does not build up along
        // the axis as it would with repeated adding. With a step of 0.5 us the array starts 0.5,
        // 1.0, 1.5; there is no entry for time 0.
        py::array_t<float> t(r.figures.points);
        for (int i = 0; i < r.figures.points; ++i)
          t.mutable_data()[i] = static_cast<float>(double(i + 1) * double(r.timeStepUs));
        return t;
      },
      "Time of each recorded step, us (step i at i x TimeStep).");
  // Pointers to members let one getter serve the six series. The getter captures the pointer and
  // not this table, which is gone once the function returns.
  const struct {
    const char* name;
    RunData::Series RunData::*member;
    const char* doc;
  } series[] = {
      {"VT", &RunData::VT, "Bank voltage of each recorded step, V."},
      {"IC", &RunData::IC, "Coil current of each recorded step, A."},
      {"PR", &RunData::PR, "Magnetic pressure on the tube of each recorded step, N/m^2."},
      {"VL", &RunData::VL, "Radial velocity of the tube wall of each recorded step, m/s."},
      {"DX", &RunData::DX, "Radial growth of the tube of each recorded step, m."},
      {"LX", &RunData::LX, "Circuit inductance of each recorded step, H."}};
  for (const auto& [name, member, doc] : series) {
    // A read makes a new array, so changing it in Python does not change the result, and code that
    // reads the series in a loop does better to keep the array in a variable.
    cls.def_property_readonly(
        name,
        [member](const PyRunResult& r) { return SeriesArray((*r.data).*member, r.figures.points); },
        doc);
  }
  for (std::string_view column : kResultColumns) {
    // These three have properties of their own above, with types or None rules that the general
    // getter below does not give them.
    if (column == "ending" || column == "message" || column == "points") continue;
    // A string of its own for two reasons: pybind11 needs a text that ends in a null character,
    // which a string_view does not promise, and the getter keeps a copy that outlives the loop.
    const std::string name(column);
    cls.def_property_readonly(
        name.c_str(),
        [name](const PyRunResult& r) -> py::object {
          const std::optional<double> v = ResultColumn(r.figures, name);
          // Nothing from ResultColumn means a fault; NaN means a figure that a stored run's files
          // lack. Python sees None for both.
          if (!v || std::isnan(*v)) return py::none();
          // The figure passes through single precision, so it equals the float32 element that a
          // sweep has for the same run.
          return py::float_(static_cast<float>(*v));
        },
        ("The sweep CSV's " + name + " column of this run" +
         (name == "deformation_mm" ? ", the final radial growth of the tube in mm" : "") +
         " (None for a fault, and for a figure a stored run's files do not hold).")
            .c_str());
  }
  cls.def_property_readonly(
      "written_to", [](const PyRunResult& r) { return r.writtenTo; },
      "The workspace the six run data files were written to (\"\" when none, and for a "
      "stored run).");
  cls.def_property_readonly(
      "model",
      [](const PyRunResult& r) {
        // The flag comes from RunVariant for a new run; for a stored one LoadStoredResult sets it
        // when a profile was read with the run.
        return ModelName(r.figures.coupled ? Model::kCoupled : Model::kQuasiStatic);
      },
      "The model that ran: \"quasi-static\" or \"coupled\".");
  cls.def_property_readonly(
      "strain_max",
      [](const PyRunResult& r) -> py::object {
        const std::optional<double> v = ResultColumn(r.figures, "strain_max");
        if (!v) return py::none();
        return py::float_(*v);
      },
      "The coupled model's largest hoop strain of any segment at the end (None for the "
      "quasi-static model, which has none, and for a fault).");
  cls.def_property_readonly(
      "profile",
      [](const PyRunResult& r) -> py::object {
        // The values of the stored profile are already in millimetres, so they go out as they are;
        // the scaling further down is for a new run's record alone.
        if (r.storedProfile)
          return py::dict("z_mm"_a = py::array_t<double>(py::cast(r.storedProfile->zMm)),
                          "growth_mm"_a = py::array_t<double>(py::cast(r.storedProfile->growthMm)));
        if (!r.coupledRun) return py::none();
        const coupled::Result& c = *r.coupledRun;
        py::array_t<double> z(c.profileZ.size()), growth(c.profileGrowth.size());
        // The solver's record is in metres: a segment centre at 0.012 m is given as 12 mm.
        for (std::size_t i = 0; i < c.profileZ.size(); ++i)
          z.mutable_data()[i] = c.profileZ[i] * 1e3;
        for (std::size_t i = 0; i < c.profileGrowth.size(); ++i)
          growth.mutable_data()[i] = c.profileGrowth[i] * 1e3;
        return py::dict("z_mm"_a = z, "growth_mm"_a = growth);
      },
      "A coupled run's bulge profile, as NAME.PRF holds it: a dict of z_mm (the segment centres "
      "along the tube, mm, the coil's centre at 0) and growth_mm (each segment's final radial "
      "growth, mm), float64 arrays; None for the quasi-static model.");
  cls.def_property_readonly(
      "ledger",
      [](const PyRunResult& r) -> py::object {
        // A stored run has its ledger from the profile file and a new coupled run from its record,
        // at the end of the run. With neither there is no ledger, and the result is None rather
        // than a dict of zeros.
        if (!r.coupledRun && !r.storedProfile) return py::none();
        const coupled::Ledger& l =
            r.storedProfile ? r.storedProfile->ledger : r.coupledRun->finalLedger;
        return py::dict("bank"_a = l.bank, "capacitor"_a = l.capacitor, "magnetic"_a = l.magnetic,
                        "coil_resistive"_a = l.coilResistive, "tube_resistive"_a = l.tubeResistive,
                        "kinetic"_a = l.kinetic, "plastic"_a = l.plastic);
      },
      "A coupled run's energy ledger at its end, J, as its report prints it: bank (the energy "
      "the bank started with), capacitor (left in the bank), magnetic, coil_resistive (the coil "
      "circuit), tube_resistive, kinetic and plastic; the last six add up to bank. None for the "
      "quasi-static model.");
  cls.def("__repr__", [](const PyRunResult& r) {
    // The ending of a stored run is shown as a bare None, not as a quoted text, to match what the
    // ending property returns.
    const std::string ending =
        r.stored ? "None" : py::repr(py::str(r.figures.ending)).cast<std::string>();
    return "vortanx.RunResult(ending=" + ending + ", points=" + std::to_string(r.figures.points) +
           (r.figures.coupled ? ", model='coupled'" : "") + ")";
  });
}

// The axis of one sweep value: a sequence of numbers, or the command line's VALUES text
// ("a:b:n", "a:b:n:log", "v1,v2,...").
GridAxis AxisOf(const std::string& name, const py::handle& values) {
  // The test for a text has to come first: a Python str can be iterated too, and the loop below
  // would take "3000:7000:5" one character at a time.
  if (py::isinstance<py::str>(values))
    return Translated([&] { return ParseVary(name + "=" + py::cast<std::string>(values)); });
  GridAxis axis;
  axis.value = ValueNumber(name);
  // Rounded to single precision as a parameter file would, so the axis holds the values the runs
  // really use and the result columns show.
  for (const py::handle& v : values) axis.values.push_back(Stored(name, py::cast<double>(v)));
  // An empty sequence is refused here, since a grid with an empty axis would have no rows.
  if (axis.values.empty()) ThrowPython(usageErrorType, name + ": no values to sweep");
  return axis;
}

// None means the pool's default number of threads. Zero and negative numbers raise UsageError and
// do not fall back to that default.
int JobsOf(std::optional<int> jobs) {
  if (!jobs) return DefaultJobs();
  if (*jobs < 1) ThrowPython(usageErrorType, "jobs must be at least 1");
  return *jobs;
}

// The sweep CSV's columns of `sets` and their results, each a NumPy array: "row", the varied
// values (float32), "ending" and "message" (str), "points" (int32), the figures (float32, NaN
// where the CSV leaves a fault's figure empty).
py::dict Columns(const std::vector<int>& variedValues, const std::vector<ParameterSet>& sets,
                 const std::vector<VariantResult>& results, bool coupledColumns) {
  // sets[i] and results[i] must belong to the same run: the varied values are read from the first
  // and the figures from the second, for as many rows as there are results.
  const std::size_t n = results.size();
  // A Python dict keeps the order of insertion, so the order of the statements below is the order
  // of the columns in the dict and in a DataFrame made from it.
  py::dict columns;
  py::array_t<std::int64_t> row(n);
  for (std::size_t i = 0; i < n; ++i) row.mutable_data()[i] = static_cast<std::int64_t>(i + 1);
  columns["row"] = row;
  for (int k : variedValues) {
    py::array_t<float> values(n);
    for (std::size_t i = 0; i < n; ++i) values.mutable_data()[i] = sets[i].Value(k);
    columns[kValueNames[k - 1]] = values;
  }
  // The texts are gathered in lists first because a NumPy str array has one fixed width, which
  // numpy.array takes from the longest text.
  py::list endings, messages;
  for (const VariantResult& r : results) {
    endings.append(r.ending);
    messages.append(r.message);
  }
  columns["ending"] = py::module_::import("numpy").attr("array")(endings, "dtype"_a = "str");
  columns["message"] = py::module_::import("numpy").attr("array")(messages, "dtype"_a = "str");
  for (std::string_view column : kResultColumns) {
    if (column == "ending" || column == "message") continue;
    const std::string name(column);
    if (name == "points") {
      py::array_t<std::int32_t> points(n);
      // Taken from the result directly and not through FaultFigure: an integer column has no NaN
      // to stand for an empty field, so a fault's row shows the count its result holds.
      for (std::size_t i = 0; i < n; ++i) points.mutable_data()[i] = results[i].points;
      columns["points"] = points;
      continue;
    }
    py::array_t<float> values(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::optional<double> v = FaultFigure(results[i], name);
      // NaN keeps the column numeric where a fault has no figure; CsvField writes such a value
      // back as an empty field.
      values.mutable_data()[i] = v ? static_cast<float>(*v) : std::nanf("");
    }
    columns[name.c_str()] = values;
  }
  if (coupledColumns) {
    // As a coupled study's CSV: the model's name, and the largest hoop strain (NaN where the
    // CSV leaves it empty).
    py::list models;
    py::array_t<float> strain(n);
    for (std::size_t i = 0; i < n; ++i) {
      models.append(ModelName(results[i].coupled ? Model::kCoupled : Model::kQuasiStatic));
      const std::optional<double> v = ResultColumn(results[i], "strain_max");
      strain.mutable_data()[i] = v ? static_cast<float>(*v) : std::nanf("");
    }
    columns["model"] = py::module_::import("numpy").attr("array")(models, "dtype"_a = "str");
    columns["strain_max"] = strain;
  }
  return columns;
}

// Checks the keywords and builds the whole grid as parameter sets while it holds the GIL, then
// runs them without it, then turns the results into arrays with it again. The middle step handles
// C++ data alone.
py::dict Sweep(const ParameterSet& base, const py::dict& vary, std::optional<int> jobs,
               bool autoStart, bool outsideLimits, std::uint64_t maxRows,
               const ModelArgs& modelArgs) {
  const ModelChoice model = ModelChoiceOf(modelArgs);
  std::vector<GridAxis> axes;
  // The axes follow the order of the dict, which decides the order of the rows. With VBank at 4000
  // and 5000 and then CBank at 90, 100 and 110 there are 6 rows, and row 4 is the first with 5000
  // V, at 90 uF.
  for (const auto& [key, values] : vary) axes.push_back(AxisOf(py::cast<std::string>(key), values));
  const Grid grid(std::move(axes));
  const int threads = JobsOf(jobs);
  Translated([&] {
    // Must come before the sets are built: it holds the grid to max_rows, and without it a
    // mistyped range could fill the memory in the loop below.
    CheckGrid(base, grid, maxRows, outsideLimits);
    return 0;
  });
  std::vector<ParameterSet> sets;
  sets.reserve(grid.Rows());
  // Rows of a grid count from 1, so row r ends up at sets[r - 1], and the loop runs up to and
  // including the last one.
  for (std::uint64_t r = 1; r <= grid.Rows(); ++r) sets.push_back(grid.Variant(base, r));
  std::vector<VariantResult> results;
  RunInterruptibly([&](const std::atomic<bool>* cancel) {
    // Written on the study's thread and read after RunInterruptibly has joined it. On Ctrl+C that
    // call throws, so the results of an interrupted sweep are not handed out in part.
    results = RunVariants(sets, RunMethod(autoStart, model), threads, cancel);
  });
  return Columns(VariedValues(grid), sets, results, model.Coupled());
}

// Columns of a CSV text with a header line: a column whose every field is a number (or empty)
// becomes float64 with NaN for the empty ones, any other a str array.
py::dict CsvColumns(const std::string& text) {
  // Used for the studies whose rows exist as CSV text, so their columns hold the numbers the
  // command would write. The first record gives the names and the number of columns.
  const std::optional<std::vector<std::vector<std::string>>> records = CsvRecords(text);
  if (!records) ThrowPython(errorType, "a study's CSV holds a quoted field that is not closed");
  const std::vector<std::vector<std::string>>& rows = *records;
  py::dict columns;
  if (rows.empty()) return columns;
  const py::object numpyArray = py::module_::import("numpy").attr("array");
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    bool numeric = true;
    std::vector<double> numbers;
    py::list texts;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      // A row shorter than the header counts as having empty fields at its end. The conditional
      // yields a temporary, which the const reference keeps alive for the rest of the loop's body.
      const std::string& field = c < rows[r].size() ? rows[r][c] : std::string();
      texts.append(field);
      if (field.empty()) {
        // An empty field does not make a column a text one. A column that is empty in every row
        // therefore comes out as numbers, NaN throughout.
        numbers.push_back(std::nan(""));
      } else if (const std::optional<double> v = ParseNumberArgument(field)) {
        numbers.push_back(*v);
      } else {
        // From here on numbers is short of an entry and no longer lines up with the rows. That
        // does no harm, because a column that is not numeric is built from texts, which has a
        // field for each row.
        numeric = false;
      }
    }
    // The second condition covers a CSV with a header and no rows: its columns become empty str
    // arrays, since no field shows what type they should have.
    if (!(numeric && rows.size() > 1)) {
      columns[rows[0][c].c_str()] = numpyArray(texts, "dtype"_a = "str");
      continue;
    }
    // The columns a sweep has too get the sweep's types (Columns above): row int64, points
    // int32, the values and the figures float32; other numbers stay float64.
    const std::string& name = rows[0][c];
    const std::vector<std::string_view>& figures = NumericResultColumns();
    // An integer array cannot hold NaN, so row and points get their integer type just when no
    // field is empty. A points column read as 200, empty, 150 stays a floating-point one.
    const bool whole =
        std::none_of(numbers.begin(), numbers.end(), [](double v) { return std::isnan(v); });
    const char* type = "float64";
    if ((name == "row" || name == "points") && whole)
      type = name == "row" ? "int64" : "int32";
    else if (ValueNumberOf(name) || name == "strain_max" ||
             std::find(figures.begin(), figures.end(), name) != figures.end())
      type = "float32";
    columns[name.c_str()] = py::array(py::cast(numbers)).attr("astype")(type);
  }
  return columns;
}

// The result of a target search.
struct PySolveResult {
  std::string status;  // "found", "no bracket", "failed in bracket", "unresolved"
  // Both stay empty, and so None in Python, unless the search found an evaluation that meets the
  // target.
  std::optional<float> value;
  std::optional<double> reached;
  // A Python object inside the struct, so a PySolveResult may be made, copied and destroyed only
  // while the GIL is held. SolveSet creates its own after the search is over for that reason.
  py::dict evaluations;
  bool notMonotonic = false;
};

// These words are what Python code compares the status with, so a change here breaks callers. The
// switch has no default, which lets a compiler warn when a new status is not handled; the line
// after it covers a value outside the enumeration.
const char* StatusText(SolveStatus status) {
  switch (status) {
    case SolveStatus::kFound:
      return "found";
    case SolveStatus::kNoBracket:
      return "no bracket";
    case SolveStatus::kFailedInBracket:
      return "failed in bracket";
    case SolveStatus::kUnresolved:
      return "unresolved";
  }
  return "unresolved";
}

PySolveResult SolveSet(const ParameterSet& base, const std::string& target, const std::string& vary,
                       double tolerance, bool autoStart, std::optional<int> jobs,
                       bool outsideLimits, const ModelArgs& modelArgs) {
  SolveProblem problem;
  problem.base = base;
  problem.model = ModelChoiceOf(modelArgs);
  Translated([&] {
    std::tie(problem.column, problem.target) = ParseTarget(target);
    const SolveRange range = ParseSolveRange(vary);
    problem.value = range.value;
    problem.low = range.low;
    problem.high = range.high;
    // Written as a negated range so that NaN is refused along with 0 and 1.
    if (!(tolerance > 0 && tolerance < 1)) throw StudyUsageError("tol must be above 0 and below 1");
    problem.tolerance = tolerance;
    // The two ends of the range are checked as a sweep of two rows would be, which is why the row
    // limit is 2. Values between two ends that lie inside the entry limits lie inside them as
    // well.
    CheckGrid(base, Grid({GridAxis{problem.value, {problem.low, problem.high}}}), 2, outsideLimits);
    return 0;
  });
  problem.autoStart = autoStart;
  problem.jobs = JobsOf(jobs);
  SolveOutcome outcome;
  RunInterruptibly([&](const std::atomic<bool>* cancel) {
    // The flag belongs to RunInterruptibly and is gone when that call returns, so problem.cancel
    // must not be used after the search. The code below reads the outcome and other members of the
    // problem.
    problem.cancel = cancel;
    outcome = Solve(problem);
  });
  PySolveResult result;
  result.status = StatusText(outcome.status);
  result.notMonotonic = outcome.notMonotonic;
  // found is an index into the evaluations, not a value, so the value and the figure reached come
  // from one and the same run.
  if (outcome.found) {
    result.value = outcome.evaluations[*outcome.found].value;
    result.reached = outcome.evaluations[*outcome.found].reached;
  }
  std::vector<ParameterSet> sets;
  std::vector<VariantResult> runs;
  // An evaluation holds the tried value and its result but no set, while Columns reads the varied
  // value from a set. So the set of each run is put together again from the base.
  for (const SolveEvaluation& e : outcome.evaluations) {
    ParameterSet set = base;
    set.Value(problem.value) = e.value;
    sets.push_back(set);
    runs.push_back(e.result);
  }
  result.evaluations = Columns({problem.value}, sets, runs, problem.model.Coupled());
  return result;
}

py::dict Sensitivity(const ParameterSet& base, const std::vector<std::string>& outputs,
                     double stepPercent, bool autoStart, std::optional<int> jobs,
                     const ModelArgs& modelArgs) {
  const ModelChoice model = ModelChoiceOf(modelArgs);
  const int threads = JobsOf(jobs);
  Translated([&] {
    // Thrown inside Translated so that it becomes UsageError with its wording adapted; thrown
    // outside, it would reach Python as a different exception.
    if (outputs.empty()) throw StudyUsageError("no output columns given");
    // ParseTarget refuses a column that is not a numeric result with the command's words.
    for (const std::string& column : outputs) ParseTarget(column + "=0");
    if (!(stepPercent > 0 && stepPercent < 100))
      throw StudyUsageError("step must be a per cent above 0 and below 100");
    return 0;
  });
  SensitivityStudy study;
  RunInterruptibly([&](const std::atomic<bool>* cancel) {
    // The keyword is in per cent and the study takes a fraction: the default of 5 becomes 0.05.
    study = RunSensitivity(base, outputs, stepPercent / 100, RunMethod(autoStart, model), threads,
                           cancel);
  });
  return CsvColumns(SensitivityCsv(study));
}

// A tolerance study's rows as the columns of its CSV.
py::dict Tolerance(const ParameterSet& base, const py::dict& vary, std::uint64_t samples,
                   std::uint64_t seed, std::optional<int> jobs, bool autoStart, bool outsideLimits,
                   const ModelArgs& modelArgs) {
  // The plan takes over the keywords as they are, and CheckTolerancePlan judges it as a whole once
  // the distributions have been added. No sample is drawn before that.
  TolerancePlan plan;
  plan.base = base;
  plan.model = ModelChoiceOf(modelArgs);
  plan.samples = samples;
  plan.seed = seed;
  plan.autoStart = autoStart;
  plan.outsideLimits = outsideLimits;
  const int threads = JobsOf(jobs);
  Translated([&] {
    // The distribution goes through Python's str, so an object that prints as the command line's
    // words is accepted too. Name and text are joined with an equals sign to the form the
    // command's parser reads.
    for (const auto& [key, dist] : vary)
      plan.sampled.push_back(ParseSampledValue(py::cast<std::string>(key) + "=" +
                                               py::cast<std::string>(py::str(dist))));
    CheckTolerancePlan(plan);
    return 0;
  });
  std::string csv = ToleranceCsvHeader(plan) + "\n";
  RunInterruptibly([&](const std::atomic<bool>* cancel) {
    ToleranceRunOptions options;
    options.jobs = threads;
    options.cancel = cancel;
    // Lines arrive without their line end, which is added here. The callback touches nothing but a
    // C++ string, so it may run while the GIL is released.
    RunTolerance(plan, options, [&](std::string_view line) { (csv += line) += '\n'; });
  });
  return CsvColumns(csv);
}

// A CSV field of column `array` at `row`: a text quoted where CSV needs it, a number exactly,
// NaN as an empty field.
std::string CsvField(const py::array& array, std::size_t row) {
  // The inverse of CsvColumns for one field. The summary reads CSV rows, so columns given as
  // arrays are turned back into text.
  const py::object item = array[py::int_(row)];
  // U is NumPy's own text type; O is a column of Python objects, which is how a DataFrame may hold
  // its texts.
  if (array.dtype().kind() == 'U' || array.dtype().kind() == 'O') {
    const std::string text = py::cast<std::string>(py::str(item));
    // A text without a comma or a quote goes out bare. Otherwise it is put in quotes and each
    // quote in it is doubled, so that the five characters a,"b" lead to a field that reads back as
    // the same five.
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  }
  const double v = py::cast<double>(item);
  if (std::isnan(v)) return {};
  char text[32];
  // A float32 column is written as the study's CSV writes it (the shortest text of the
  // single), so that its summary is the command's, number for number.
  if (array.dtype().kind() == 'f' && array.dtype().itemsize() == 4)
    return std::string(text, std::to_chars(text, text + sizeof text, static_cast<float>(v)).ptr);
  // Seventeen significant digits are enough to read a double back unchanged, and the longest such
  // text, sign and exponent included, fits the 32 characters.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

py::object ToleranceSummaryOf(const py::object& columns, std::optional<std::string> target,
                              bool asText) {
  // Puts the columns back together as a header and CSV lines and feeds them to the same table the
  // command's summary uses. The whole work sits inside Translated, so a malformed column or target
  // is reported in the module's exceptions.
  return Translated([&]() -> py::object {
    std::vector<std::string> names;
    std::vector<py::array> arrays;
    // A dict of columns or a pandas.DataFrame: anything with items() of name and values.
    for (const py::handle& item : columns.attr("items")()) {
      const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
      const py::handle key = pair[0], values = pair[1];
      names.push_back(py::cast<std::string>(key));
      // asarray takes a pandas Series, a list or an array alike, and does not copy what is already
      // an array.
      arrays.push_back(py::module_::import("numpy").attr("asarray")(values));
    }
    std::string header;
    for (const std::string& name : names) (header += header.empty() ? "" : ",") += name;
    ToleranceTable table(header);
    // The first column sets the number of rows. The others are read at the same indices, so a
    // shorter one leads to Python's IndexError.
    const std::size_t rows = arrays.empty() ? 0 : static_cast<std::size_t>(py::len(arrays[0]));
    for (std::size_t r = 0; r < rows; ++r) {
      std::string line;
      for (std::size_t c = 0; c < arrays.size(); ++c)
        (line += c ? "," : "") += CsvField(arrays[c], r);
      table.AddRow(line);
    }
    std::optional<ToleranceTarget> parsed;
    // Without a target the optional stays empty, and the summary is made without a share of
    // samples meeting it.
    if (target) parsed = ParseToleranceTarget(*target);
    const ToleranceSummary summary = SummariseTolerance(table, parsed);
    if (asText) return py::str(ToleranceSummaryText(summary, ""));
    // The object `vortanx tolerance --json` prints: the same keys, the same numbers.
    return py::module_::import("json").attr("loads")(ToleranceSummaryJson(summary));
  });
}

// The model keywords of a run or study, after its own.
#define VORTANX_MODEL_ARGS                                                                        \
  py::arg("model") = "quasi-static", py::arg("segments") = py::none(),                            \
  py::arg("layers") = py::none(), py::arg("solver_tol") = py::none(), py::arg("crowbar") = false, \
  py::arg("strain_limit") = py::none(), py::arg("material") = py::none()

// What the model keywords do, for the docstrings.
const std::string kModelKeywordsDoc = R"doc(

model: "quasi-static" (the program's own model, the default) or "coupled" (the circuit-tube
    model: bank, coil turns and tube rings as one circuit, the tube's motion fed back), as
    ``--model``. The coupled model's options, as the command line's: segments (axial segments
    of the tube, 1 to 400) and layers (through the wall, 1 to 32), default from the geometry;
    solver_tol (the integrator's relative tolerance, default )doc" +
                                      NumberItem(coupled::Options().tolerance) + R"doc(); crowbar
    (short the bank at the first zero of its voltage); strain_limit (the true hoop strain at
    which the tube splits: the run ends "splits"); material (a library name, as
    vortanx.materials() lists them: its Cowper-Symonds rate constants and its forming limit,
    as the material card that ``vortanx set --material`` writes beside a set gives them to a
    run of that set; strain_limit goes before its limit; KeyError for a name the library does
    not have). A coupled study's columns end with "model" and "strain_max", as its CSV.
    ValueError for a model or option that is not one of these, or an option of the coupled
    model without it.)doc";

// Fills the struct by position, so the parameters, the list in braces and the members of ModelArgs
// must keep the same order. Segments and layers have one type: swapping them would compile and go
// unnoticed.
ModelArgs ModelArgsOf(std::string model, std::optional<int> segments, std::optional<int> layers,
                      std::optional<double> solverTol, bool crowbar,
                      std::optional<double> strainLimit, std::optional<std::string> material) {
  return {std::move(model), segments, layers, solverTol, crowbar, strainLimit, std::move(material)};
}

// In each study the lambda's parameters and the list of py::arg must agree in order, as pybind11
// matches them by position. VORTANX_MODEL_ARGS supplies the last seven, so the model parameters
// stay at the end, in its order.
void BindStudies(py::module_& m) {
  static const std::string toleranceDoc = std::string(R"doc(
A tolerance study, as ``vortanx tolerance``: ``vary`` maps value names to distributions in the
command line's words ("normal:5000:1%", "uniform:LO:HI", "triangular:LO:MODE:HI"); each of the
``samples`` rows draws its values from ``seed`` and its row number alone, so the same seed gives
the same rows as the command line, for any ``jobs``. A row whose values leave the entry limits
ends "outside limits" unless ``outside_limits``. Returns the columns of its CSV. Releases the
GIL.)doc") + kModelKeywordsDoc;
  // samples has no default and must be named, since it follows py::kw_only. The seed defaults to
  // 1, so two calls that leave it out draw the same samples.
  m.def(
      "tolerance",
      [](const ParameterSet& set, const py::dict& vary, std::uint64_t samples, std::uint64_t seed,
         std::optional<int> jobs, bool autoStart, bool outsideLimits, std::string model,
         std::optional<int> segments, std::optional<int> layers, std::optional<double> solverTol,
         bool crowbar, std::optional<double> strainLimit, std::optional<std::string> material) {
        return Tolerance(set, vary, samples, seed, jobs, autoStart, outsideLimits,
                         ModelArgsOf(std::move(model), segments, layers, solverTol, crowbar,
                                     strainLimit, std::move(material)));
      },
      py::arg("set"), py::arg("vary"), py::kw_only(), py::arg("samples"), py::arg("seed") = 1,
      py::arg("jobs") = py::none(), py::arg("auto_start") = false,
      py::arg("outside_limits") = false, VORTANX_MODEL_ARGS, toleranceDoc.c_str());
  m.def(
      "tolerance_summary",
      [](const py::object& columns, std::optional<std::string> target) {
        return ToleranceSummaryOf(columns, std::move(target), false);
      },
      py::arg("columns"), py::kw_only(), py::arg("target") = py::none(), R"doc(
The summary of a tolerance study's columns (from vortanx.tolerance, or a DataFrame of its CSV)
as the object ``vortanx tolerance --json`` prints, key for key: "samples", "normal",
"endings" (the count of each other ending), "columns" (per result column "rows", "mean",
"sd", "p1", "p5", "p50", "p95", "p99"), "target" (with ``target`` such as
"deformation_mm>=2", "COLUMN<=V" or "COLUMN=between:LO:HI": "text", "meeting", "share" and
the 95 % Wilson interval "low", "high"; else None) and "correlations" (per result column the
[value, rank correlation] pairs, largest first).)doc");
  // Shares its work with tolerance_summary; the last argument alone decides between the printed
  // text and the object.
  m.def(
      "tolerance_summary_text",
      [](const py::object& columns, std::optional<std::string> target) {
        return ToleranceSummaryOf(columns, std::move(target), true);
      },
      py::arg("columns"), py::kw_only(), py::arg("target") = py::none(),
      "The summary of vortanx.tolerance_summary as ``vortanx tolerance`` prints it.");
  py::class_<PySolveResult>(m, "SolveResult", "The outcome of a target search (vortanx.solve).")
      .def_readonly("status", &PySolveResult::status,
                    "\"found\", \"no bracket\", \"failed in bracket\" or \"unresolved\".")
      .def_readonly("value", &PySolveResult::value,
                    "The varied value that meets the target (None if none).")
      .def_readonly("reached", &PySolveResult::reached, "The target column's value at `value`.")
      .def_readonly(
          "not_monotonic", &PySolveResult::notMonotonic,
          "The samples show a result that rises and falls: other values may meet the target too.")
      .def_readonly("evaluations", &PySolveResult::evaluations,
                    "Every run made, in order, as the sweep CSV's columns.")
      .def("__repr__", [](const PySolveResult& r) {
        // Shows the status and the value; the table of evaluations is left out because it can be
        // long.
        return "vortanx.SolveResult(status=" + py::repr(py::str(r.status)).cast<std::string>() +
               ", value=" + (r.value ? NumberItem(*r.value) : std::string("None")) + ")";
      });
  static const std::string solveDoc = std::string(R"doc(
A target search, as ``vortanx solve``: the value of one parameter at which a result column
reaches a wanted value, e.g. ``solve(s, target="deformation_mm=2", vary="VBank=3000:9000")``.
tol: relative tolerance of the target. Returns a SolveResult. Releases the GIL.)doc") +
                                      kModelKeywordsDoc;
  // With the default tol of 0.005 a target of deformation_mm=2 allows a difference of 0.01 mm, a
  // growth from 1.99 to 2.01 mm.
  m.def(
      "solve",
      [](const ParameterSet& set, const std::string& target, const std::string& vary, double tol,
         bool autoStart, std::optional<int> jobs, bool outsideLimits, std::string model,
         std::optional<int> segments, std::optional<int> layers, std::optional<double> solverTol,
         bool crowbar, std::optional<double> strainLimit, std::optional<std::string> material) {
        return SolveSet(set, target, vary, tol, autoStart, jobs, outsideLimits,
                        ModelArgsOf(std::move(model), segments, layers, solverTol, crowbar,
                                    strainLimit, std::move(material)));
      },
      py::arg("set"), py::kw_only(), py::arg("target"), py::arg("vary"), py::arg("tol") = 0.005,
      py::arg("auto_start") = false, py::arg("jobs") = py::none(),
      py::arg("outside_limits") = false, VORTANX_MODEL_ARGS, solveDoc.c_str());
  static const std::string sensitivityDoc = std::string(R"doc(
A sensitivity study, as ``vortanx sensitivity``: each value of the set-up moved down and up by
``step`` per cent; returns the columns of its CSV (elasticities and the moved runs' results of
each output column), rows sorted by the first output's elasticity. Releases the GIL.)doc") +
                                            kModelKeywordsDoc;
  // Takes neither a range nor outside_limits: the values to move follow from the set itself and
  // the step, given in per cent.
  m.def(
      "sensitivity",
      [](const ParameterSet& set, const std::vector<std::string>& outputs, double step,
         bool autoStart, std::optional<int> jobs, std::string model, std::optional<int> segments,
         std::optional<int> layers, std::optional<double> solverTol, bool crowbar,
         std::optional<double> strainLimit, std::optional<std::string> material) {
        return Sensitivity(set, outputs, step, autoStart, jobs,
                           ModelArgsOf(std::move(model), segments, layers, solverTol, crowbar,
                                       strainLimit, std::move(material)));
      },
      py::arg("set"), py::kw_only(), py::arg("outputs"), py::arg("step") = 5.0,
      py::arg("auto_start") = false, py::arg("jobs") = py::none(), VORTANX_MODEL_ARGS,
      sensitivityDoc.c_str());
  static const std::string sweepDoc = std::string(R"doc(
A parameter sweep, as ``vortanx sweep``: ``vary`` maps value names to their values (a sequence
of numbers, or the command line's VALUES text such as "3000:7000:5"); the rows are the product
of the axes, the last varying fastest. Returns a dict of NumPy arrays named as the sweep CSV's
columns, in its row order. Values outside the entry limits are refused (vortanx.UsageError)
unless ``outside_limits``. jobs: threads (default: one per core). Releases the GIL.)doc") +
                                      kModelKeywordsDoc;
  // max_rows guards against a grid that is far larger than meant; a caller who wants more rows
  // than the default raises it on purpose.
  m.def(
      "sweep",
      [](const ParameterSet& set, const py::dict& vary, std::optional<int> jobs, bool autoStart,
         bool outsideLimits, std::uint64_t maxRows, std::string model, std::optional<int> segments,
         std::optional<int> layers, std::optional<double> solverTol, bool crowbar,
         std::optional<double> strainLimit, std::optional<std::string> material) {
        return Sweep(set, vary, jobs, autoStart, outsideLimits, maxRows,
                     ModelArgsOf(std::move(model), segments, layers, solverTol, crowbar,
                                 strainLimit, std::move(material)));
      },
      py::arg("set"), py::arg("vary"), py::kw_only(), py::arg("jobs") = py::none(),
      py::arg("auto_start") = false, py::arg("outside_limits") = false,
      py::arg("max_rows") = kDefaultMostRows, VORTANX_MODEL_ARGS, sweepDoc.c_str());
}

}  // namespace

}  // namespace vortanx::python

// Runs once, at import. The exception types are created first because the helpers above raise
// through those handles, and the classes are bound before the functions that take or return them,
// so that the signatures in the docstrings show their Python names.
PYBIND11_MODULE(vortanx, m) {
  using namespace vortanx;
  using namespace vortanx::python;
  m.doc() = R"doc(
Vortanx: electromagnetic forming of thin-wall tubes, run in memory.

    import vortanx
    s = vortanx.shipped_set()
    r = vortanx.run(s.replace(VBank=6500))
    print(r.ending, r.deformation_mm)

Runs, sweeps, tolerance studies, target searches and sensitivity studies return NumPy arrays
(a dict of columns that pandas.DataFrame takes as it is).)doc";
  m.attr("__version__") = VORTANX_VERSION;  // the program's version, as `vortanx --version`

  // The handle errorType does not own a reference; this static object does, and so keeps the type
  // alive. The template argument has no effect on errors: no C++ exception type is registered
  // here, and the mapping is done in Translated.
  static py::exception<std::runtime_error> error(m, "Error");
  errorType = error;
  // A bad value is a ValueError too, for code that catches the built-in one.
  {
    // Error comes first among the bases, ValueError second, so an except clause for either one
    // catches a UsageError.
    const py::tuple bases = py::make_tuple(error, py::handle(PyExc_ValueError));
    // Made through the C interface because the type needs two bases. The name must have the module
    // in front, separated by a dot, or Python refuses to create the type.
    PyObject* type = PyErr_NewException("vortanx.UsageError", bases.ptr(), nullptr);
    if (type == nullptr) throw py::error_already_set();
    // add_object takes a reference of its own for the module. The one that PyErr_NewException
    // returned is left to usageErrorType, so the type stays alive even if the attribute is deleted
    // from the module.
    m.add_object("UsageError", py::handle(type));
    usageErrorType = type;
  }
  // release hands the reference over to the handle instead of dropping it when the temporary ends,
  // so the type lasts as long as the process.
  calculationFaultType =
      py::exception<std::runtime_error>(m, "CalculationFault", error.ptr()).release();
  m.attr("UsageError").attr("__doc__") = "A bad value or request, with the command line's message.";
  m.attr("CalculationFault").attr("__doc__") =
      "The calculation of a run stopped (overflow, division by zero, ...).";
  m.attr("Error").attr("__doc__") =
      "Base of the module's errors (files that cannot be read or written, ...).";

  BindMaterials(m);
  BindParameterSet(m);
  BindRunResult(m);
  m.attr("VALUE_NAMES") =
      py::tuple(py::cast(std::vector<std::string>(kValueNames.begin(), kValueNames.end())));

  m.def(
      "shipped_set", [] { return DefaultParameterSet(); },
      "The shipped default set-up (PDEFAULT.PAR): 5 kV on 100 uF, a 10-turn coil in a 50 mm tube.");
  m.def(
      "read_set",
      [](const std::filesystem::path& path) {
        return Translated([&] {
          const std::filesystem::path& p = path;
          // A bare file name has an empty parent path, which is replaced by the current folder. So
          // runs/P1.PAR is looked up as P1.PAR in runs, and P1.PAR alone in the folder Python runs
          // in.
          const Workspace ws(p.has_parent_path() ? p.parent_path() : std::filesystem::path("."));
          return ReadParameterFile(ws, p.filename().string());
        });
      },
      py::arg("path"),
      "Reads a parameter file (a path; a name without a folder is looked for in the current "
      "folder, without regard to case). Raises FileNotFoundError when it is missing.");
  static const std::string runDoc = std::string(R"doc(
Runs a set in memory, as ``vortanx run`` runs its file, and returns a RunResult.

auto_start: the start-factor finder, as ``--auto-start``.
workspace: a folder to write the six run data files into, byte for byte what ``vortanx run``
    writes (not for a run that faulted).
    A coupled run writes its bulge profile NAME.PRF beside them.
raise_on_fault: raise vortanx.CalculationFault for a calculation that stops (default);
    otherwise return a result whose ending is "fault".

Releases the GIL while it runs.)doc") +
                                    kModelKeywordsDoc +
                                    "\n\nA coupled run's result also has its model, strain_max, "
                                    "profile and ledger.";
  m.def(
      "run",
      [](const ParameterSet& set, bool autoStart, std::optional<std::filesystem::path> folder,
         bool check, std::string model, std::optional<int> segments, std::optional<int> layers,
         std::optional<double> solverTol, bool crowbar, std::optional<double> strainLimit,
         std::optional<std::string> material) {
        // The model keywords are settled before the run begins, so a wrong one raises at once.
        const ModelChoice choice =
            ModelChoiceOf(ModelArgsOf(std::move(model), segments, layers, solverTol, crowbar,
                                      strainLimit, std::move(material)));
        std::optional<std::string> workspace;
        if (folder) workspace = folder->string();
        // check is the keyword raise_on_fault under another name; the order of the py::arg list
        // below ties the two together.
        return RunSet(set, autoStart, workspace, check, choice);
      },
      py::arg("set"), py::kw_only(), py::arg("auto_start") = false,
      py::arg("workspace") = py::none(), py::arg("raise_on_fault") = true, VORTANX_MODEL_ARGS,
      runDoc.c_str());
  m.def(
      "load_run",
      [](const std::filesystem::path& workspace, const std::string& name, bool force) {
        // The name may be a set name or a file name: it is turned into the parameter file's name
        // inside, and the set read from that file decides which run data files are loaded.
        return LoadStoredResult(workspace, name, force);
      },
      py::arg("workspace"), py::arg("name"), py::kw_only(), py::arg("force") = false, R"doc(
Reads a stored run back from a workspace folder into the RunResult that vortanx.run returns,
as ``vortanx report`` and ``vortanx plot`` read it: ``name`` is a set name or NAME.PAR, whose
set names the six run data files (``vortanx run``'s, or those of vortanx.run(...,
workspace=)).

The result has the run's six series and time_us, its points, and the figures the files hold:
the current, pressure and velocity peaks as the files' trailers store them, the final radial
growth (deformation_mm), end_time_us and the bank energy from the set. The files hold 7
significant digits of each number. What they do not hold is None: ending, message, normal,
init_factor, and for the quasi-static model plastic_work_J and efficiency_pct. A coupled run
(its NAME.PRF there and not older than the run) also has model "coupled", its profile, ledger,
strain_max, and the plastic work and efficiency of its ledger.

Raises FileNotFoundError naming the files that are missing (the parameter file, or the run
data files), vortanx.Error naming the file for a damaged run data file, files of two runs, or
a run older than its parameter file (the set was changed after its run; ``force=True`` reads
it as it is).)doc");
  BindStudies(m);
}

#undef VORTANX_MODEL_ARGS
