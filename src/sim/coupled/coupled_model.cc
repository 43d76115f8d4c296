#include "sim/coupled/coupled_model.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"
#include "sim/coupled/filament.h"

namespace vortanx::coupled {
namespace {

constexpr double kMicro = 1e-6;

[[noreturn]] void Refuse(const std::string& why) {
  throw ProgramError::CalculationFault(kIllegalFunctionCall,
                                       "Illegal function call: the coupled model " + why);
}

// The ringing angular frequency of the bank with LBank + LCoil, as the run report prints it;
// an overdamped circuit takes its undamped frequency, which only sets the skin depths.
double RingingOmega(const ParameterSet& s) {
  const double L = (double(s.LBank) + s.LCoil) * kMicro;
  const double C = double(s.CBank) * kMicro;
  const double R = double(s.RBank) + s.RCoil;
  const double w2 = 1 / (C * L) - R * R / (4 * L * L);
  return std::sqrt(w2 > 0 ? w2 : 1 / (C * L));
}

double SkinDepth(double resistivity, double omega) {
  return std::sqrt(2 * resistivity / (kMu0 * omega));
}

// The state vector: flux linkages of the circuit's loops, the bank voltage, the radii and
// velocities of the unique segments, and the three energy integrals.
struct Layout {
  int n = 0;  // loops: the coil circuit and the rings of one half of the tube
  int U = 0;  // unique segments
  int Phi(int i) const { return i; }
  int Vc() const { return n; }
  int R(int u) const { return n + 1 + u; }
  int V(int u) const { return n + 1 + U + u; }
  int Qcoil() const { return n + 1 + 2 * U; }
  int Qtube() const { return n + 2 + 2 * U; }
  int Wplastic() const { return n + 3 + 2 * U; }
  int Size() const { return n + 4 + 2 * U; }
};

// Everything a right-hand side needs: the geometry, the constant parts of the inductance
// matrix, and scratch space for the matrix, currents and forces.
class Model {
 public:
  Model(const ParameterSet& set, const Options& options);

  // The time derivatives of the state `y` at time t.
  void Derivatives(const double* y, double* ydot);
  // Currents and per-segment forces for the state `y` (kept in x and force).
  void Evaluate(const double* y);
  // The inductance matrix, its factor and the mutual inductances' derivatives at the radii of
  // `y`.
  void Assemble(const double* y);
  // The energy ledger of state `y`, REQUIRES: Evaluate(y) was the latest evaluation.
  Ledger LedgerOf(const double* y);
  // CVODE's Newton matrix needs df/dy: exact for the circuit at fixed radii, the flow force's
  // own stiffness, and the force's dependence on the currents; the slow dependence of the
  // currents on the radii is left out (it changes the Newton iteration's speed, not the
  // solution).
  void FillJacobian(const double* y, SUNMatrix J);
  double RingResistance(int u, int k, double r) const {
    const double h = h0 * r0 / r;  // the wall thins as the tube grows
    return weight[u] * rhoT * 2 * kPi * (r + offset[k]) / (dz * h / K);
  }
  double FlowForce(double r, double v) const;

  Layout lay;
  int turns = 0, M = 0, K = 0;
  double C = 0, V0 = 0, LBank = 0, Rcircuit = 0, Rcoil = 0;
  double coilRadius = 0, winding = 0;  // coil filament radius, its inductance
  double r0 = 0, h0 = 0, dz = 0, mass = 0, hLayer = 0;
  double coilDelta = 0, tubeDelta = 0;
  double rhoT = 0, strength = 0, initialCond = 0, exponent = 0;
  double rateD = 0, rateP = 0;
  bool crowbar = false, crowbarFired = false;
  double strainLimit = 0;
  int middle = 0;  // the unique segment nearest the coil's centre
  std::vector<double> coilZ, segZ, offset, weight;
  long rhsCount = 0;

  Eigen::MatrixXd A;
  Eigen::VectorXd x, phi;
  std::vector<double> force;  // magnetic force on one segment of each unique pair, N
  std::vector<double> coilCoef;

  // A pair of rings p <= q of the half tube (indices u * K + k): q itself and its mirror image
  // in the other half, with their mutual inductances at the latest radii.
  struct RingPair {
    int p = 0, q = 0;
    double zDirect = 0, zMirror = 0;
    bool hasMirror = false;  // q's mirror is another ring (q is not in the middle segment)
    int u = 0, uq = 0;       // the segments of p and q
    int directEntry = 0, mirrorEntry = 0;  // their places in the batch (mirror: when it has one)
    Mutual direct, mirror;
  };
  std::vector<RingPair> pairs;

  // Every mutual inductance one evaluation needs, as one batch for CoaxialMutuals: each coil
  // turn on each ring, each ring pair and its mirror image. An entry's radii are those of two
  // of ringRadius's slots (the last one the coil's); the entries sit in the order of their k' at
  // the start, so that the kernel's chunks hold pairs of like distance.
  void PrepareBatch();
  std::vector<int> batchRingA, batchRingB;
  std::vector<double> batchA, batchB, batchZ, batchM, batchDMda, batchDMdb;
  std::vector<int> coilEntry;      // entry of turn i on ring p at p * turns + i
  std::vector<double> ringRadius;  // the rings of the half tube, then the coil
  int middleOfTube = -1;           // the segment that is its own mirror image (odd M), else -1
  // The factor of A, made in A's own storage (only A's lower triangle is filled and read).
  std::optional<Eigen::LLT<Eigen::Ref<Eigen::MatrixXd>>> llt;
  std::vector<double> ringForce;  // the magnetic force on each ring of the half tube, N
  bool factored = false;          // llt holds the factor at factoredRadius
  // FillJacobian's inverse of the inductance matrix, the forces' gradient in the currents and
  // in the fluxes.
  Eigen::MatrixXd inverse, forceGrad, forceJacobian;
  std::vector<double> factoredRadius;  // of the unique segments

  // What a pair adds, times x_p x_q, to the magnetic force on p's segment and on q's, from
  // the derivatives of its mutual inductances at the latest radii. Rings of one segment move
  // together: their pair adds to that segment alone (onQ is 0).
  struct PairForce {
    double onP = 0, onQ = 0;
  };
  PairForce ForceOf(const RingPair& pr) const;

  // Every term c x_i x_j of the magnetic force on one segment of unique segment u (i, j index
  // the loops): the coil's on each ring, and each pair's.
  template <typename Term>
  void ForEachForceTerm(Term term) const;

  int Rings() const { return M * K; }
  int UniqueOf(int s) const { return s < lay.U ? s : M - 1 - s; }
};

Model::PairForce Model::ForceOf(const RingPair& pr) const {
  if (pr.u == pr.uq) {
    double c = (pr.p == pr.q ? 0.5 : 1.0) * (pr.direct.dMda + pr.direct.dMdb);
    if (pr.u != middleOfTube) c += pr.p == pr.q ? pr.mirror.dMda : pr.mirror.dMda + pr.mirror.dMdb;
    return {c, 0};
  }
  // The mirror image of q acts on p, and the mirror image of p on q (the same mutual
  // inductance), where those images are other rings.
  return {pr.direct.dMda + (pr.uq != middleOfTube ? pr.mirror.dMda : 0.0),
          pr.direct.dMdb + (pr.u != middleOfTube ? pr.mirror.dMdb : 0.0)};
}

template <typename Term>
void Model::ForEachForceTerm(Term term) const {
  for (int p = 0; p < lay.U * K; ++p) term(p / K, 1 + p, 0, coilCoef[p]);
  for (const RingPair& pr : pairs) {
    const PairForce f = ForceOf(pr);
    term(pr.u, 1 + pr.p, 1 + pr.q, f.onP);
    if (pr.u != pr.uq) term(pr.uq, 1 + pr.p, 1 + pr.q, f.onQ);
  }
}

Model::Model(const ParameterSet& s, const Options& o) {
  const Discretisation d = DiscretisationOf(s, o);
  M = d.segments;
  K = d.layers;
  turns = int(RoundHalfEven(s.CoilTurns));
  if (turns < 1) Refuse("needs at least one coil turn");
  C = double(s.CBank) * kMicro;
  V0 = s.VBank;
  LBank = double(s.LBank) * kMicro;
  Rcoil = s.RCoil;
  Rcircuit = double(s.RBank) + s.RCoil;
  const double omega = RingingOmega(s);
  coilDelta = SkinDepth(s.RHOC, omega);
  tubeDelta = SkinDepth(s.RHOT, omega);
  coilRadius = double(s.ODC) / 2 - coilDelta / 2;
  h0 = s.Thickness;
  r0 = double(s.ODT) / 2 - h0 / 2;
  dz = double(s.TubeLength) / M;
  hLayer = h0 / K;
  if (!(coilRadius > 0) || !(s.Pitch > 0)) Refuse("needs a coil of positive radius and pitch");
  if (!(r0 - h0 / 2 > coilRadius + coilDelta / 2) || !(dz > 0) || !(h0 > 0))
    Refuse("needs a tube of positive length and wall around the coil");
  if (!(C > 0) || !(s.RHOT > 0) || !(s.Density > 0)) Refuse("needs C, RHOT and Density above 0");
  mass = double(s.Density) * 2 * kPi * r0 * dz * h0;
  rhoT = s.RHOT;
  strength = s.Strength;
  initialCond = s.InitialCond;
  exponent = s.HardeningExponent;
  rateD = o.rateD;
  rateP = o.rateP;
  crowbar = o.crowbar;
  strainLimit = o.strainLimit;

  lay.U = (M + 1) / 2;
  lay.n = 1 + lay.U * K;
  middle = (M - 1) / 2;
  for (int i = 1; i <= turns; ++i) coilZ.push_back((i - (turns + 1) / 2.0) * s.Pitch);
  for (int j = 0; j < M; ++j) segZ.push_back(-double(s.TubeLength) / 2 + (j + 0.5) * dz);
  for (int k = 0; k < K; ++k) offset.push_back(((k + 0.5) / K - 0.5) * h0);
  for (int u = 0; u < lay.U; ++u) weight.push_back(M - 1 - u == u ? 1 : 2);

  // The winding: each turn a ring with the GMD of a Pitch/2 x skin-depth section; turns near
  // each other act at their sections' GMD.
  const double cw = double(s.Pitch) / 2, ch = coilDelta;
  for (int i = 0; i < turns; ++i)
    for (int j = 0; j < turns; ++j) {
      const double zi = std::fabs(coilZ[i] - coilZ[j]);
      const double z =
          zi < 4 * std::max(cw, ch) ? std::exp(LogRectangleGmd(cw, ch, cw, ch, zi, 0)) : zi;
      winding += CoaxialMutual(coilRadius, coilRadius, z).M;
    }

  // Ring pairs: near ones at their sections' GMD (kept as the axial distance that gives it
  // at the start, so the pair stays a smooth function of the two radii), far ones exact as
  // filaments at their centres.
  if (M % 2 == 1) middleOfTube = lay.U - 1;
  auto axialDistance = [&](int k, int kq, double dzq) {
    const double dr = offset[kq] - offset[k];
    if (std::hypot(dzq, dr) < 4 * std::max(dz, hLayer)) {
      const double g = std::exp(LogRectangleGmd(dz, hLayer, dz, hLayer, dzq, dr));
      if (g > std::fabs(dr)) return std::sqrt(g * g - dr * dr);
    }
    return dzq;
  };
  for (int p = 0; p < lay.U * K; ++p)
    for (int q = p; q < lay.U * K; ++q) {
      RingPair pr;
      pr.p = p;
      pr.q = q;
      const int u = p / K, uq = q / K;
      pr.zDirect = axialDistance(p % K, q % K, std::fabs(segZ[uq] - segZ[u]));
      pr.zMirror = axialDistance(p % K, q % K, std::fabs(segZ[M - 1 - uq] - segZ[u]));
      pr.hasMirror = !(u == middleOfTube && uq == middleOfTube);
      pairs.push_back(pr);
    }
  ringRadius.assign(size_t(lay.U) * K + 1, coilRadius);
  PrepareBatch();
  A.setZero(lay.n, lay.n);
  llt.emplace(A);
  ringForce.assign(size_t(lay.U) * K, 0);
  factoredRadius.assign(lay.U, 0);
  inverse.resize(lay.n, lay.n);
  forceGrad.resize(lay.U, lay.n);
  forceJacobian.resize(lay.U, lay.n);
  x.resize(lay.n);
  phi.resize(lay.n);
  force.assign(lay.U, 0);
  coilCoef.assign(size_t(lay.U) * K, 0);
}

void Model::PrepareBatch() {
  struct Entry {
    int ringA, ringB;
    double z;
  };
  std::vector<Entry> entries;
  const int coil = lay.U * K;  // the coil's slot in ringRadius
  for (int p = 0; p < lay.U * K; ++p)
    for (double zc : coilZ) entries.push_back({coil, p, zc - segZ[p / K]});
  for (RingPair& pr : pairs) {
    pr.u = pr.p / K;
    pr.uq = pr.q / K;
    entries.push_back({pr.p, pr.q, pr.zDirect});
    if (pr.hasMirror) entries.push_back({pr.p, pr.q, pr.zMirror});
  }
  auto radius = [&](int ring) { return ring == coil ? coilRadius : r0 + offset[ring % K]; };
  std::vector<double> kp2;
  for (const Entry& e : entries) {
    const double a = radius(e.ringA), b = radius(e.ringB);
    kp2.push_back(((a - b) * (a - b) + e.z * e.z) / ((a + b) * (a + b) + e.z * e.z));
  }
  std::vector<int> order(entries.size());
  for (size_t e = 0; e < order.size(); ++e) order[e] = int(e);
  std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return kp2[i] < kp2[j]; });
  std::vector<int> place(entries.size());
  for (size_t e = 0; e < order.size(); ++e) {
    const Entry& en = entries[order[e]];
    place[order[e]] = int(e);
    batchRingA.push_back(en.ringA);
    batchRingB.push_back(en.ringB);
    batchZ.push_back(en.z);
  }
  int e = 0;
  for (int p = 0; p < lay.U * K; ++p)
    for (int i = 0; i < turns; ++i) coilEntry.push_back(place[e++]);
  for (RingPair& pr : pairs) {
    pr.directEntry = place[e++];
    pr.mirrorEntry = pr.hasMirror ? place[e++] : pr.directEntry;
  }
  const size_t count = entries.size();
  batchA.assign(count, 0);
  batchB.assign(count, 0);
  batchM.assign(count, 0);
  batchDMda.assign(count, 0);
  batchDMdb.assign(count, 0);
}

double Model::FlowForce(double r, double v) const {
  const double eps = std::log(r / r0);
  const double base = initialCond + std::max(eps, 0.0);
  double sigma = base > 0 ? strength * std::pow(base, exponent) : (exponent == 0 ? strength : 0);
  if (rateD > 0 && v > 0) sigma *= 1 + std::pow(v / r / rateD, 1 / rateP);
  const double h = h0 * r0 / r;
  return 2 * kPi * dz * h * sigma;
}

void Model::Assemble(const double* y) {
  factored = false;
  A(0, 0) = LBank + winding;
  for (int u = 0; u < lay.U; ++u)
    for (int k = 0; k < K; ++k) ringRadius[u * K + k] = y[lay.R(u)] + offset[k];
  // Every mutual inductance at the new radii in one batch.
  const int count = int(batchZ.size());
  for (int e = 0; e < count; ++e) {
    batchA[e] = ringRadius[batchRingA[e]];
    batchB[e] = ringRadius[batchRingB[e]];
  }
  CoaxialMutuals(count, batchA.data(), batchB.data(), batchZ.data(), batchM.data(),
                 batchDMda.data(), batchDMdb.data());
  auto mutual = [&](int e) { return Mutual{batchM[e], batchDMda[e], batchDMdb[e]}; };
  // The coil's turns on each ring.
  for (int p = 0; p < lay.U * K; ++p) {
    const int u = p / K;
    double mc = 0, dmc = 0;
    for (int i = 0; i < turns; ++i) {
      const int e = coilEntry[size_t(p) * turns + i];
      mc += batchM[e];
      dmc += batchDMdb[e];
    }
    A(1 + p, 0) = weight[u] * mc;
    coilCoef[p] = dmc;
  }
  // Each pair of rings of the half tube, with the mirror image of the second.
  for (RingPair& pr : pairs) {
    pr.direct = mutual(pr.directEntry);
    pr.mirror = mutual(pr.mirrorEntry);
    const double value = weight[pr.u] * (pr.direct.M + (pr.uq == middleOfTube ? 0.0 : pr.mirror.M));
    A(1 + std::max(pr.p, pr.q), 1 + std::min(pr.p, pr.q)) = value;
  }
  // Every entry of the lower triangle is new; the factor overwrites it.
  llt->compute(A);
  if (llt->info() != Eigen::Success)
    Refuse("met an inductance matrix that is not positive definite");
  for (int u = 0; u < lay.U; ++u) factoredRadius[u] = y[lay.R(u)];
  factored = true;
}

void Model::Evaluate(const double* y) {
  ++rhsCount;
  const int n = lay.n;
  // The inductances and the factor depend on the radii alone: at the radii of the latest
  // evaluation (the Jacobian's state is the right-hand side's before it; a tube at rest) they
  // stand.
  bool sameRadii = factored;
  for (int u = 0; u < lay.U; ++u) sameRadii = sameRadii && y[lay.R(u)] == factoredRadius[u];
  if (!sameRadii) Assemble(y);
  for (int i = 0; i < n; ++i) phi(i) = y[lay.Phi(i)];
  x = llt->solve(phi);
  // The magnetic forces, the terms of ForEachForceTerm summed ring by ring: the first ring's
  // side of each pair in a register, the second's in ringForce, so that no sum waits on the
  // one before it.
  const int rings = lay.U * K;
  for (int p = 0; p < rings; ++p) ringForce[p] = coilCoef[p] * x(1 + p) * x(0);
  int current = -1;
  double own = 0;
  for (const RingPair& pr : pairs) {
    if (pr.p != current) {
      if (current >= 0) ringForce[current] += own;
      current = pr.p;
      own = 0;
    }
    const double xx = x(1 + pr.p) * x(1 + pr.q);
    const PairForce f = ForceOf(pr);
    own += f.onP * xx;
    if (pr.u != pr.uq) ringForce[pr.q] += f.onQ * xx;
  }
  if (current >= 0) ringForce[current] += own;
  for (int u = 0; u < lay.U; ++u) {
    double f = 0;
    for (int k = 0; k < K; ++k) f += ringForce[u * K + k];
    force[u] = f;
  }
}

void Model::Derivatives(const double* y, double* ydot) {
  Evaluate(y);
  const double R0 = crowbarFired ? Rcoil : Rcircuit;
  const double vc = crowbarFired ? 0 : y[lay.Vc()];
  ydot[lay.Phi(0)] = vc - R0 * x(0);
  ydot[lay.Vc()] = crowbarFired ? 0 : -x(0) / C;
  double qTube = 0, plastic = 0;
  for (int u = 0; u < lay.U; ++u) {
    const double r = y[lay.R(u)];
    for (int k = 0; k < K; ++k) {
      const int p = 1 + u * K + k;
      const double Rp = RingResistance(u, k, r);
      ydot[lay.Phi(p)] = -Rp * x(p);
      qTube += Rp * x(p) * x(p);
    }
    const double v = y[lay.V(u)];
    const double ff = FlowForce(r, v);
    const double net = force[u] - ff;
    // Rigid-plastic: a segment at rest (or one that has just come to rest, v <= 0) moves only
    // when the magnetic force exceeds its flow force; it never moves inward.
    ydot[lay.R(u)] = std::max(v, 0.0);
    ydot[lay.V(u)] = (v > 0 || net > 0) ? net / mass : 0.0;
    plastic += weight[u] * ff * std::max(v, 0.0);
  }
  ydot[lay.Qcoil()] = R0 * x(0) * x(0);
  ydot[lay.Qtube()] = qTube;
  ydot[lay.Wplastic()] = plastic;
}

void Model::FillJacobian(const double* y, SUNMatrix J) {
  Evaluate(y);
  SUNMatZero(J);
  const int n = lay.n;
  Eigen::MatrixXd& inv = inverse;
  inv.setIdentity();
  llt->solveInPlace(inv);
  double* entries = SUNDenseMatrix_Data(J);
  const sunindextype rows = SUNDenseMatrix_Rows(J);
  auto at = [&](int i, int j) -> double& { return entries[j * rows + i]; };
  const double R0 = crowbarFired ? Rcoil : Rcircuit;
  for (int i = 0; i < n; ++i) {
    const double Di = i == 0 ? R0 : RingResistance((i - 1) / K, (i - 1) % K, y[lay.R((i - 1) / K)]);
    for (int j = 0; j < n; ++j) at(lay.Phi(i), lay.Phi(j)) = -Di * inv(i, j);
  }
  if (!crowbarFired) {
    at(lay.Phi(0), lay.Vc()) = 1;
    for (int j = 0; j < n; ++j) at(lay.Vc(), lay.Phi(j)) = -inv(0, j) / C;
  }
  Eigen::MatrixXd& grad = forceGrad;
  grad.setZero();
  ForEachForceTerm([&](int u, int i, int j, double c) {
    grad(u, i) += c * x(j);
    grad(u, j) += c * x(i);
  });
  Eigen::MatrixXd& dForce = forceJacobian;
  dForce.noalias() = grad * inv;
  for (int u = 0; u < lay.U; ++u) {
    const double r = y[lay.R(u)], v = y[lay.V(u)];
    const double ff = FlowForce(r, v);
    if (!(v > 0 || force[u] > ff)) continue;
    if (v > 0) at(lay.R(u), lay.V(u)) = 1;
    for (int j = 0; j < n; ++j) at(lay.V(u), lay.Phi(j)) = dForce(u, j) / mass;
    const double dr = 1e-7 * r;
    at(lay.V(u), lay.R(u)) = -(FlowForce(r + dr, v) - ff) / dr / mass;
    if (rateD > 0 && v > 0) {
      const double dv = 1e-7 * v;
      at(lay.V(u), lay.V(u)) = -(FlowForce(r, v + dv) - ff) / dv / mass;
    }
  }
}

Ledger Model::LedgerOf(const double* y) {
  Ledger l;
  l.bank = 0.5 * C * V0 * V0;
  l.capacitor = 0.5 * C * y[lay.Vc()] * y[lay.Vc()];
  l.magnetic = 0.5 * x.dot(phi);
  l.coilResistive = y[lay.Qcoil()];
  l.tubeResistive = y[lay.Qtube()];
  l.plastic = y[lay.Wplastic()];
  for (int u = 0; u < lay.U; ++u) {
    const double v = y[lay.V(u)];
    l.kinetic += weight[u] * 0.5 * mass * std::max(v, 0.0) * std::max(v, 0.0);
  }
  return l;
}

// CVODE's call-backs.
int RightHandSide(sunrealtype, N_Vector y, N_Vector ydot, void* data) {
  static_cast<Model*>(data)->Derivatives(N_VGetArrayPointer(y), N_VGetArrayPointer(ydot));
  return 0;
}

int Jacobian(sunrealtype, N_Vector y, N_Vector, SUNMatrix J, void* data, N_Vector, N_Vector,
             N_Vector) {
  static_cast<Model*>(data)->FillJacobian(N_VGetArrayPointer(y), J);
  return 0;
}

// The roots the run stops at: the bank voltage's first zero (crowbar), then each unique
// segment's hoop strain reaching the forming limit. (A segment that comes to rest needs no
// root: the right-hand side holds it, see Derivatives.)
int RootCount(const Model& m) { return 1 + (m.strainLimit > 0 ? m.lay.U : 0); }

int Roots(sunrealtype, N_Vector yv, sunrealtype* g, void* data) {
  const Model& m = *static_cast<Model*>(data);
  const double* y = N_VGetArrayPointer(yv);
  g[0] = m.crowbar && !m.crowbarFired ? y[m.lay.Vc()] : 1.0;
  if (m.strainLimit > 0)
    for (int u = 0; u < m.lay.U; ++u) g[1 + u] = std::log(y[m.lay.R(u)] / m.r0) - m.strainLimit;
  return 0;
}

void SilentErrors(int, const char*, const char*, char*, void*) {}

// CVODE's Newton systems (I - gamma J) dx = r through Eigen's blocked LU with partial pivoting,
// made in the dense matrix's own storage as SUNDIALS' dense solver makes its own, and a few
// times faster at this size.
struct EigenLu {
  std::optional<Eigen::PartialPivLU<Eigen::Ref<Eigen::MatrixXd>>> lu;
  double* data = nullptr;
  sunindextype lastFlag = 0;
};

EigenLu& ContentOf(SUNLinearSolver S) { return *static_cast<EigenLu*>(S->content); }

SUNLinearSolver_Type EigenLuType(SUNLinearSolver) { return SUNLINEARSOLVER_DIRECT; }
SUNLinearSolver_ID EigenLuId(SUNLinearSolver) { return SUNLINEARSOLVER_CUSTOM; }
sunindextype EigenLuLastFlag(SUNLinearSolver S) { return ContentOf(S).lastFlag; }

int EigenLuSetup(SUNLinearSolver S, SUNMatrix A) {
  EigenLu& s = ContentOf(S);
  const Eigen::Index n = SUNDenseMatrix_Rows(A);
  Eigen::Map<Eigen::MatrixXd> matrix(SUNDenseMatrix_Data(A), n, n);
  if (s.lu && s.data == matrix.data()) {
    s.lu->compute(matrix);
  } else {
    s.lu.emplace(matrix);
    s.data = matrix.data();
  }
  // A zero pivot: the matrix is singular, a failure CVODE recovers from with a shorter step.
  const auto& lu = s.lu->matrixLU();
  for (Eigen::Index i = 0; i < n; ++i)
    if (lu(i, i) == 0) {
      s.lastFlag = i + 1;
      return SUNLS_LUFACT_FAIL;
    }
  s.lastFlag = 0;
  return SUNLS_SUCCESS;
}

int EigenLuSolve(SUNLinearSolver S, SUNMatrix, N_Vector x, N_Vector b, sunrealtype) {
  EigenLu& s = ContentOf(S);
  const Eigen::Index n = s.lu->rows();
  Eigen::Map<Eigen::VectorXd> xv(N_VGetArrayPointer(x), n);
  xv = s.lu->solve(Eigen::Map<const Eigen::VectorXd>(N_VGetArrayPointer(b), n));
  return SUNLS_SUCCESS;
}

int EigenLuFree(SUNLinearSolver S) {
  if (!S) return SUNLS_SUCCESS;
  delete static_cast<EigenLu*>(S->content);
  S->content = nullptr;
  SUNLinSolFreeEmpty(S);
  return SUNLS_SUCCESS;
}

// The operations on CVODE's dense matrices that its linear solver interface runs for every
// Newton matrix (J zeroed for the Jacobian, or the saved J copied; then I - gamma J), as tight
// loops over the column-major storage: SUNDIALS' own reach each entry through the column table.
// The same arithmetic, entry by entry.
void FastDenseOps(SUNMatrix A);

int DenseZero(SUNMatrix A) {
  double* a = SUNDenseMatrix_Data(A);
  std::fill(a, a + SUNDenseMatrix_LData(A), 0.0);
  return SUNMAT_SUCCESS;
}

int DenseCopy(SUNMatrix A, SUNMatrix B) {
  if (SUNDenseMatrix_Rows(A) != SUNDenseMatrix_Rows(B) ||
      SUNDenseMatrix_Columns(A) != SUNDenseMatrix_Columns(B))
    return SUNMAT_ILL_INPUT;
  const double* a = SUNDenseMatrix_Data(A);
  std::copy(a, a + SUNDenseMatrix_LData(A), SUNDenseMatrix_Data(B));
  return SUNMAT_SUCCESS;
}

int DenseScaleAddI(sunrealtype c, SUNMatrix A) {
  const sunindextype rows = SUNDenseMatrix_Rows(A), columns = SUNDenseMatrix_Columns(A);
  double* a = SUNDenseMatrix_Data(A);
  const sunindextype size = SUNDenseMatrix_LData(A);
  for (sunindextype k = 0; k < size; ++k) a[k] *= c;
  for (sunindextype j = 0; j < std::min(rows, columns); ++j) a[j * rows + j] += 1;
  return SUNMAT_SUCCESS;
}

SUNMatrix DenseClone(SUNMatrix A) {
  SUNMatrix B = SUNDenseMatrix(SUNDenseMatrix_Rows(A), SUNDenseMatrix_Columns(A), A->sunctx);
  if (B) FastDenseOps(B);
  return B;
}

void FastDenseOps(SUNMatrix A) {
  A->ops->zero = DenseZero;
  A->ops->copy = DenseCopy;
  A->ops->scaleaddi = DenseScaleAddI;
  A->ops->clone = DenseClone;
}

SUNLinearSolver EigenLuSolver(SUNContext ctx) {
  SUNLinearSolver S = SUNLinSolNewEmpty(ctx);
  if (!S) return nullptr;
  S->ops->gettype = EigenLuType;
  S->ops->getid = EigenLuId;
  S->ops->setup = EigenLuSetup;
  S->ops->solve = EigenLuSolve;
  S->ops->lastflag = EigenLuLastFlag;
  S->ops->free = EigenLuFree;
  S->content = new EigenLu;
  return S;
}

struct Cvode {
  SUNContext ctx = nullptr;
  N_Vector y = nullptr, abstol = nullptr;
  SUNMatrix J = nullptr;
  SUNLinearSolver LS = nullptr;
  void* mem = nullptr;
  ~Cvode() {
    if (mem) CVodeFree(&mem);
    if (LS) SUNLinSolFree(LS);
    if (J) SUNMatDestroy(J);
    if (abstol) N_VDestroy(abstol);
    if (y) N_VDestroy(y);
    if (ctx) SUNContext_Free(&ctx);
  }
};

void Check(int flag, const char* what) {
  if (flag < 0)
    Refuse(std::string("integrator failed (") + what + ", flag " + std::to_string(flag) + ")");
}

float Single(double v) {
  if (!FitsSingle(v))
    throw ProgramError::CalculationFault(
        kOverflow, "Overflow: a coupled-model series left the range of a single");
  return float(v);
}

}  // namespace

std::string SplitMessage(const Result& r, const Options& o) {
  std::string text = "the tube splits at " + NumberItem(float(r.splitTime * 1e6)) +
                     " us in segment z = " + NumberItem(float(r.splitZ * 1e3)) +
                     " mm: hoop strain " + NumberItem(float(r.splitStrain)) + " above the limit " +
                     NumberItem(float(o.strainLimit));
  if (!o.material.empty()) text += " of " + o.material;
  return text;
}

Discretisation DiscretisationOf(const ParameterSet& s, const Options& o) {
  Discretisation d;
  const double tubeDelta = SkinDepth(s.RHOT > 0 ? s.RHOT : 1, RingingOmega(s));
  d.segments = o.segments > 0
                   ? o.segments
                   : std::clamp(int(std::ceil(2 * double(s.TubeLength) / s.Pitch * (1 - 1e-6))), 4,
                                kMostSegments);
  d.layers =
      o.layers > 0
          ? o.layers
          : std::clamp(int(std::ceil(3 * double(s.Thickness) / tubeDelta * (1 - 1e-6))), 2, 16);
  return d;
}

Result RunCoupled(const ParameterSet& set, const Options& options, RunData& data) {
  Result res;
  res.DataPoints = DataPoints(set);
  if (res.DataPoints > kMostRunSteps)
    throw ProgramError::CalculationFault(
        kSubscriptOutOfRange,
        "Subscript out of range: too many data points (" + std::to_string(res.DataPoints) +
            " time steps, a run holds at most " + std::to_string(kMostRunSteps) + ")");
  auto model = std::make_unique<Model>(set, options);
  Model& m = *model;
  const Layout& lay = m.lay;
  res.discretisation = {m.M, m.K};
  res.windingInductance = m.winding;
  res.coilSkinDepth = m.coilDelta;
  res.tubeSkinDepth = m.tubeDelta;

  Cvode cv;
  Check(SUNContext_Create(nullptr, &cv.ctx), "context");
  const int N = lay.Size();
  cv.y = N_VNew_Serial(N, cv.ctx);
  cv.abstol = N_VNew_Serial(N, cv.ctx);
  double* y = N_VGetArrayPointer(cv.y);
  double* atol = N_VGetArrayPointer(cv.abstol);
  const double tol = options.tolerance;
  const double Lc = m.LBank + m.winding;
  const double Ipeak = m.V0 * std::sqrt(m.C / Lc);
  const double Ebank = 0.5 * m.C * m.V0 * m.V0;
  const double tRing = std::sqrt(Lc * m.C);
  for (int i = 0; i < N; ++i) y[i] = 0;
  y[lay.Vc()] = m.V0;
  for (int i = 0; i < lay.n; ++i) atol[i] = tol * Lc * Ipeak * 1e-2;
  atol[lay.Vc()] = tol * m.V0;
  for (int u = 0; u < lay.U; ++u) {
    y[lay.R(u)] = m.r0;
    atol[lay.R(u)] = tol * m.r0 * 1e-2;
    atol[lay.V(u)] = tol * m.r0 / tRing * 1e-2;
  }
  atol[lay.Qcoil()] = atol[lay.Qtube()] = atol[lay.Wplastic()] = tol * Ebank;

  cv.mem = CVodeCreate(CV_BDF, cv.ctx);
  if (!cv.mem) Refuse("could not start its integrator");
  Check(CVodeSetErrHandlerFn(cv.mem, SilentErrors, nullptr), "error handler");
  Check(CVodeInit(cv.mem, RightHandSide, 0.0, cv.y), "init");
  Check(CVodeSVtolerances(cv.mem, tol, cv.abstol), "tolerances");
  Check(CVodeSetUserData(cv.mem, &m), "user data");
  cv.J = SUNDenseMatrix(N, N, cv.ctx);
  if (!cv.J) Refuse("could not start its integrator");
  FastDenseOps(cv.J);
  cv.LS = EigenLuSolver(cv.ctx);
  if (!cv.LS) Refuse("could not start its linear solver");
  Check(CVodeSetLinearSolver(cv.mem, cv.LS, cv.J), "linear solver");
  Check(CVodeSetJacFn(cv.mem, Jacobian), "Jacobian");
  Check(CVodeSetMaxNumSteps(cv.mem, 200000), "steps");
  const double dt = double(set.TimeStep) * kMicro;
  Check(CVodeSetMaxStep(cv.mem, tRing / 4), "step");
  Check(CVodeRootInit(cv.mem, RootCount(m), Roots), "roots");
  std::vector<int> rootDir(RootCount(m), -1);
  for (int u = 0; u < lay.U && options.strainLimit > 0; ++u) rootDir[1 + u] = 1;
  Check(CVodeSetRootDirection(cv.mem, rootDir.data()), "root direction");

  data.Clear();
  std::vector<int> found(RootCount(m));
  double lastLX = m.winding;
  double peakI = 0;
  bool pastFirstPeak = false;
  bool split = false;
  double t = 0;
  for (int n = 1; n <= res.DataPoints && !split; ++n) {
    const double tout = n * dt;
    for (;;) {
      const int flag = CVode(cv.mem, tout, cv.y, &t, CV_NORMAL);
      if (flag == CV_ROOT_RETURN) {
        Check(CVodeGetRootInfo(cv.mem, found.data()), "roots");
        if (found[0] != 0) {
          m.crowbarFired = true;
          y[lay.Vc()] = 0;
        }
        for (int u = 0; options.strainLimit > 0 && u < lay.U; ++u)
          if (found[1 + u] != 0 && !split) {
            split = true;
            res.splitTime = t;
            res.splitZ = m.segZ[u];
            res.splitStrain = std::log(y[lay.R(u)] / m.r0);
          }
        if (split) break;
        long steps = 0;  // a restart counts its steps from 0 again
        CVodeGetNumSteps(cv.mem, &steps);
        res.steps += steps;
        Check(CVodeReInit(cv.mem, t, cv.y), "restart");
        continue;
      }
      Check(flag, "step");
      break;
    }
    if (split) break;
    m.Evaluate(y);
    const double I = m.x(0);
    if (!pastFirstPeak && std::fabs(I) < peakI) pastFirstPeak = true;
    if (!pastFirstPeak) {
      res.middleLayerCurrentsAtPeak.clear();
      double tube = 0;
      for (int u = 0; u < lay.U; ++u)
        for (int k = 0; k < m.K; ++k) tube += m.weight[u] * m.x(1 + u * m.K + k);
      for (int k = 0; k < m.K; ++k)
        res.middleLayerCurrentsAtPeak.push_back(m.x(1 + m.middle * m.K + k));
      res.tubeShareAtPeak = -tube / (m.turns * I);
    }
    peakI = std::max(peakI, std::fabs(I));
    const double psiCoil = y[lay.Phi(0)] - m.LBank * I;
    if (std::fabs(I) >= 1e-6 * peakI && I != 0) lastLX = psiCoil / I;
    const double rMid = y[lay.R(m.middle)];
    data.VT[n] = Single(m.crowbarFired ? 0 : y[lay.Vc()]);
    data.IC[n] = Single(I);
    data.PR[n] = Single(m.force[m.middle] / (2 * kPi * rMid * m.dz));
    data.VL[n] = Single(std::max(y[lay.V(m.middle)], 0.0));  // a segment at rest has v <= 0
    data.DX[n] = Single(rMid - m.r0);
    data.LX[n] = Single(lastLX);
    res.ledger.push_back(m.LedgerOf(y));
    res.NPTS = n;
  }
  data.NPTS = res.NPTS;
  res.ending = split ? Ending::kTubeSplits : Ending::kEndOfTimeSpan;
  m.Evaluate(y);
  res.finalLedger = m.LedgerOf(y);
  for (int s = 0; s < m.M; ++s) {
    const double r = y[lay.R(m.UniqueOf(s))];
    res.profileZ.push_back(m.segZ[s]);
    res.profileGrowth.push_back(r - m.r0);
    res.strainMax = std::max(res.strainMax, std::log(r / m.r0));
  }
  long steps = 0;
  CVodeGetNumSteps(cv.mem, &steps);
  res.steps += steps;
  res.rhsEvaluations = m.rhsCount;
  return res;
}

}  // namespace vortanx::coupled
