/*
 * Wraps one engine processor bound to one audio and one video port, and keeps a local copy of its
 * parameter block. A setter writes a named value into the copy and, only on success, pushes the
 * copy to the processor and reads it back. The copy then holds what the processor kept. Getters
 * read only the copy.
 */
#include "media/ProcessorHandle.h"

ProcessorHandle::ProcessorHandle(const char *componentId, TarvexEngine *engine,
                                 TarvexVideoPort *videoPort, TarvexAudioPort *audioPort,
                                 void *extra)
    : m_processor(nullptr), m_api(nullptr), m_descriptor(nullptr), m_componentId(componentId),
      m_engine(engine)
{
    // Each target list holds a single port and ends with nullptr.
    TarvexAudioPort *audioTargets[] = {audioPort, nullptr};
    TarvexVideoPort *videoTargets[] = {videoPort, nullptr};
    m_processor = TarvexGetProcessor(engine, componentId, 0, audioTargets, videoTargets, extra);
    // A thrown constructor runs no destructor, and there is no processor to remove.
    if (!m_processor)
        throw std::runtime_error("no processor " + m_componentId);

    TarvexProcessorInput *input = TarvexProcessorGetInput(m_processor, "parameters");
    if (!input || !input->data)
        return; // no settings: every set by name is skipped
    m_api = static_cast<TarvexParameterApi *>(input->data);
    m_descriptor = m_api->get_param_descr();
    if (!m_descriptor)
        return;
    // The block is sized from the descriptor's struct_size, zeroed, then filled with the
    // processor's current values.
    m_block.assign(static_cast<std::size_t>(m_descriptor->struct_size), 0);
    m_api->get_parameters(TarvexProcessorSelf(m_processor), m_block.data());
    // Names are taken in descriptor order up to the end row; a row without a name gives "".
    for (const TarvexParameter *row = m_descriptor->parameter;
         row && row->type != TarvexParamTypeEnd; ++row)
        m_names.emplace_back(row->name ? row->name : "");
}

ProcessorHandle::~ProcessorHandle()
{
    // The handle owns the processor and takes it out of the engine when it goes.
    if (m_processor)
        TarvexRemoveProcessor(m_engine, m_processor);
}

std::vector<std::string> ProcessorHandle::ParameterNames() const
{
    return m_names;
}

const TarvexParameter *ProcessorHandle::FindParameter(const char *name) const
{
    return TarvexFindParameter(m_descriptor, name);
}

void ProcessorHandle::exchange()
{
    // Reading back after the set keeps the copy equal to what the processor holds.
    m_api->set_parameters(TarvexProcessorSelf(m_processor), m_block.data());
    m_api->get_parameters(TarvexProcessorSelf(m_processor), m_block.data());
}

TarvexParameterResult ProcessorHandle::SetIntParameter(int value, const char *name)
{
    const TarvexParameterResult result =
        TarvexWriteParameter(m_descriptor, m_block.data(), name, value);
    // Any other result is returned without touching the processor.
    if (result == TarvexParameterDone)
        exchange();
    return result;
}

TarvexParameterResult ProcessorHandle::SetDoubleParameter(double value, const char *name)
{
    const TarvexParameterResult result =
        TarvexWriteParameter(m_descriptor, m_block.data(), name, value);
    if (result == TarvexParameterDone)
        exchange();
    return result;
}

int ProcessorHandle::IntParameter(const char *name) const
{
    int value = 0;
    // This reads the copy as of the last exchange, not the processor.
    TarvexReadParameter(m_descriptor, m_block.data(), name, &value);
    return value;
}

double ProcessorHandle::DoubleParameter(const char *name) const
{
    double value = 0.0;
    TarvexReadParameter(m_descriptor, m_block.data(), name, &value);
    return value;
}
