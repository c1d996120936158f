// Sets one value of a processor by name, the way the player does: find the row in the
// "parameters" input's descriptor, write the value at its offset, hand the block back.
#pragma once

#include <cstring>
#include <vector>

#include "engine/Tarvex.h"

inline void setParameterByName(TarvexProcessor *processor, const char *name, double value)
{
    auto *api =
        static_cast<TarvexParameterApi *>(TarvexProcessorGetInput(processor, "parameters")->data);
    const TarvexParameterDescriptor *d = api->get_param_descr();
    std::vector<char> block(static_cast<size_t>(d->struct_size));
    api->get_parameters(TarvexProcessorSelf(processor), block.data());
    for (const TarvexParameter *row = d->parameter; row->type != TarvexParamTypeEnd; ++row) {
        if (std::strcmp(row->name, name) != 0)
            continue;
        if (row->type == TarvexParamTypeDouble) {
            std::memcpy(&block[row->offset], &value, sizeof value);
        } else {
            const int v = static_cast<int>(value);
            std::memcpy(&block[row->offset], &v, sizeof v);
        }
    }
    api->set_parameters(TarvexProcessorSelf(processor), block.data());
}
