// One engine processor and its settings, reached by name through the
// processor's "parameters" input. Owned by the media controller; used on the
// GUI thread only.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Tarvex.h"
#include "engine/TarvexParameters.h"

class ProcessorHandle {
public:
    // Asks the engine for the processor `componentId` on the given outputs.
    // Throws std::runtime_error when the engine cannot make it.
    ProcessorHandle(const char *componentId, TarvexEngine *engine, TarvexVideoPort *videoPort,
                    TarvexAudioPort *audioPort, void *extra);
    // Disposes of the processor; it must be unwired from every instance first.
    ~ProcessorHandle();
    ProcessorHandle(const ProcessorHandle &) = delete;
    ProcessorHandle &operator=(const ProcessorHandle &) = delete;

    TarvexProcessor *processor() const
    {
        return m_processor;
    }

    std::vector<std::string> ParameterNames() const;
    // The row of the named setting (exact, case-sensitive), or null.
    const TarvexParameter *FindParameter(const char *name) const;
    // Write one setting and read the whole block back, so the block mirrors the
    // processor. A name that is unknown or read-only, or whose row is not of
    // the value's type and size, changes nothing and is answered; no range
    // test.
    TarvexParameterResult SetIntParameter(int value, const char *name);
    TarvexParameterResult SetDoubleParameter(double value, const char *name);

    // The value of a setting as last read back from the processor; 0 when
    // the name or the type does not fit.
    int IntParameter(const char *name) const;
    double DoubleParameter(const char *name) const;

private:
    void exchange();

    TarvexProcessor *m_processor;
    TarvexParameterApi *m_api;
    TarvexParameterDescriptor *m_descriptor;
    std::vector<unsigned char> m_block;
    std::vector<std::string> m_names;
    std::string m_componentId;
    TarvexEngine *m_engine;
};
