// The shipped default forming set-up, PDEFAULT.PAR: 5 kV on 100 uF, a 10-turn coil inside a
// 50 mm aluminium tube, 200 steps of 0.5 us. The installation writes this line; the tests and
// benchmarks take the default set from here too.
#pragma once

#include "params/parameter_set.h"

namespace vortanx {

inline constexpr const char* kDefaultParameterFileName = "PDEFAULT.PAR";

// The file's one line, ended by CR LF.
inline constexpr const char* kDefaultParameterLine =
    "\"PDEFAULT\",\"Default forming set-up\",5000,100,.005,.05,10,.04,.005,1.7E-08,.01,2,.05,"
    ".05,.001,2700,2.8E-08,2E+08,0,.25,.01,.5,100,1E-20\r\n";

inline ParameterSet DefaultParameterSet() { return ParameterSetFromText(kDefaultParameterLine); }

}  // namespace vortanx
