// Makes the engine for a value of the engine-type setting. A type whose engine is not part
// of this build has no engine: the factory answers null and the unit runs without one.
#pragma once

#include <memory>

#include "engines/PvocBase.h"

enum PvocType {
    kPvocOld = 0,
    kPvocNew = 1,
    kPvocMulti = 2,
    kPvocTransPre = 3,
    kPvocBypass = 4,
};

// Null for an unknown type, a type not built, or when memory runs out.
std::unique_ptr<PvocBase> CreateEngine(int type);

// True when CreateEngine can make an engine of this type.
bool IsEngineAvailable(int type);
