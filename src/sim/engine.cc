/*
 * Fills a coupled model's options from a material card, the file-reading overload handing its card
 * to the other.
 */
#include "sim/engine.h"

#include "params/materials.h"

namespace vortanx {

ModelChoice WithMaterialCard(ModelChoice choice, const Workspace& workspace,
                             const std::string& parameterFile) {
  if (!choice.Coupled()) return choice;
  const std::optional<MaterialCard> card = ReadMaterialCard(workspace, parameterFile);
  if (!card) return choice;
  return WithMaterialCard(std::move(choice), *card);
}

ModelChoice WithMaterialCard(ModelChoice choice, const MaterialCard& card) {
  if (!choice.Coupled()) return choice;
  coupled::Options& o = choice.coupled;
  // Both or neither: a lone constant leaves the existing pair unmixed.
  if (card.rateD && card.rateP) {
    o.rateD = *card.rateD;
    o.rateP = *card.rateP;
  }
  // Zero or below means no limit chosen; the material name changes only with the limit.
  if (o.strainLimit <= 0 && card.strainLimit) {
    o.strainLimit = *card.strainLimit;
    o.material = card.material;
  }
  return choice;
}

}  // namespace vortanx
