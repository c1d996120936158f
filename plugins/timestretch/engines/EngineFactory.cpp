/*
 * Maps an engine-type value to a maker through one switch that CreateEngine and IsEngineAvailable
 * share, so both agree on which types exist. CreateEngine answers null for an unknown type or when
 * std::bad_alloc escapes construction.
 */
#include "engines/EngineFactory.h"

#include <new>

#include "engines/PvocBypass.h"
#include "engines/PvocMulti.h"
#include "engines/PvocNew.h"
#include "engines/PvocOld.h"
#include "engines/PvocTransPre.h"

namespace {

using EngineMaker = std::unique_ptr<PvocBase> (*)();

template <class Engine> std::unique_ptr<PvocBase> make()
{
    return std::make_unique<Engine>();
}

// The one place an engine joins.
EngineMaker makerFor(int type)
{
    switch (type) {
    case kPvocOld:
        return &make<PvocOld>;
    case kPvocNew:
        return &make<PvocNew>;
    case kPvocMulti:
        return &make<PvocMulti>;
    case kPvocTransPre:
        return &make<PvocTransPre>;
    case kPvocBypass:
        return &make<PvocBypass>;
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<PvocBase> CreateEngine(int type)
{
    const EngineMaker maker = makerFor(type);
    if (!maker)
        return nullptr;
    // Only std::bad_alloc is caught; any other exception from an engine constructor propagates to
    // the caller.
    try {
        return maker();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool IsEngineAvailable(int type)
{
    return makerFor(type) != nullptr;
}
