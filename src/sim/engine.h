// The engine seam: which model runs a parameter set.
//
// Two models sit behind one call. The quasi-static model is the program's own (an energy
// balance searched step by step, the default everywhere); the coupled model integrates the
// circuit of coil and tube rings with the tube's motion (sim/coupled/). A study, a command or
// the Python module asks for a run of a set with a ModelChoice and gets the same run record,
// series and files back; nothing above sim needs to know which model ran.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "params/materials.h"
#include "platform/workspace.h"
#include "sim/coupled/coupled_model.h"

namespace vortanx {

enum class Model { kQuasiStatic, kCoupled };

struct ModelChoice {
  Model model = Model::kQuasiStatic;
  coupled::Options coupled;  // the coupled model's options (ignored by the quasi-static one)
  bool Coupled() const { return model == Model::kCoupled; }
};

// "quasi-static" or "coupled": the words of the command line, the CSV's model column and
// Python's model= argument.
inline std::string_view ModelName(Model model) {
  return model == Model::kCoupled ? "coupled" : "quasi-static";
}
inline std::optional<Model> ModelNamed(std::string_view name) {
  if (name == "coupled") return Model::kCoupled;
  if (name == "quasi-static" || name == "quasistatic") return Model::kQuasiStatic;
  return std::nullopt;
}

// `choice` for the parameter file `parameterFile` of `workspace`: the coupled model takes the
// Cowper-Symonds constants and the forming limit of the set's material card (NAME.MAT beside
// NAME.PAR) when it has one; a forming limit already chosen (--strain-limit) goes before the
// card's. The quasi-static model ignores the card. Throws as ReadMaterialCard does for a
// damaged card.
ModelChoice WithMaterialCard(ModelChoice choice, const Workspace& workspace,
                             const std::string& parameterFile);
// `choice` with the constants and the limit of `card`, as the card beside a set gives them.
ModelChoice WithMaterialCard(ModelChoice choice, const MaterialCard& card);

}  // namespace vortanx
