// One setting of a live processor by name, the way the player sets it: read
// the block of the "parameters" input, write the value into its row, hand the
// block back. A name or a value that does not fit its row throws.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Tarvex.h"
#include "engine/TarvexParameters.h"

namespace processor_parameters {

inline TarvexParameterApi *apiOf(TarvexProcessor *processor)
{
    TarvexProcessorInput *input = TarvexProcessorGetInput(processor, "parameters");
    if (!input || !input->data)
        throw std::runtime_error("the processor has no parameters input");
    return static_cast<TarvexParameterApi *>(input->data);
}

inline void check(TarvexParameterResult result, const char *name)
{
    if (result != TarvexParameterDone)
        throw std::runtime_error(std::string(name) + ": " + TarvexParameterResultText(result));
}

template <typename T> void set(TarvexProcessor *processor, const char *name, T value)
{
    TarvexParameterApi *api = apiOf(processor);
    const TarvexParameterDescriptor *d = api->get_param_descr();
    std::vector<char> block(static_cast<size_t>(d->struct_size));
    api->get_parameters(TarvexProcessorSelf(processor), block.data());
    check(TarvexWriteParameter(d, block.data(), name, value), name);
    api->set_parameters(TarvexProcessorSelf(processor), block.data());
}

template <typename T> T get(TarvexProcessor *processor, const char *name)
{
    TarvexParameterApi *api = apiOf(processor);
    const TarvexParameterDescriptor *d = api->get_param_descr();
    std::vector<char> block(static_cast<size_t>(d->struct_size));
    api->get_parameters(TarvexProcessorSelf(processor), block.data());
    T value{};
    check(TarvexReadParameter(d, block.data(), name, &value), name);
    return value;
}

} // namespace processor_parameters

inline void setParameterByName(TarvexProcessor *processor, const char *name, int value)
{
    processor_parameters::set(processor, name, value);
}

inline void setParameterByName(TarvexProcessor *processor, const char *name, double value)
{
    processor_parameters::set(processor, name, value);
}

inline double doubleParameterByName(TarvexProcessor *processor, const char *name)
{
    return processor_parameters::get<double>(processor, name);
}
