#include "EngineFactory.h"

#include <new>

#include "PvocBypass.h"

std::unique_ptr<PvocBase> CreateEngine(int type)
{
    try {
        switch (type) {
        case kPvocBypass:
            return std::make_unique<PvocBypass>();
        // kPvocOld, kPvocNew, kPvocMulti and kPvocTransPre join here as they are built.
        default:
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool IsEngineAvailable(int type)
{
    return type == kPvocBypass;
}
