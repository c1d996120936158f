// Tempovox: the plug-in file of the time-stretch processor QVAudioProcessing. The class
// record and its slots; the instance lives in QVAudioProcessing.
#include <cstdlib>

#include "QVAudioProcessing.h"
#include "SpeedClock.h"
#include "engine/TarvexPlugin.h"

namespace {

// The engine hands a processor class no data, so the class keeps the restart-request
// record itself; nothing raises it.
struct QVAudioProcessingClass {
    TarvexProcessorClass base;
    TarvexEngine *engine;
    TarvexAudioOutputData restart;
};

TarvexProcessor *OpenProcessor(TarvexProcessorClass *cls, int, TarvexAudioPort **audioTargets,
                               TarvexVideoPort **)
{
    auto *self = reinterpret_cast<QVAudioProcessingClass *>(cls);
    return QVAudioProcessing::Open(self->engine, &self->restart, audioTargets,
                                   QVAudioProcessing::MakeUnit);
}

// The engine disposes of its classes at its exit, after its streams, ports and clock
// threads are gone: nothing reads the clocks parked for it any more.
void DisposeClass(TarvexProcessorClass *cls)
{
    SpeedClock::ReleaseParked(reinterpret_cast<QVAudioProcessingClass *>(cls)->engine);
    std::free(cls);
}

void *QVAudioProcessingClassEntry(TarvexEngine *engine, const void *)
{
    auto *cls =
        static_cast<QVAudioProcessingClass *>(std::calloc(1, sizeof(QVAudioProcessingClass)));
    if (!cls)
        return nullptr;
    cls->engine = engine;
    cls->base.open_plugin = OpenProcessor;
    cls->base.identifier = "QVAudioProcessing";
    cls->base.description = "Time stretch / Pitch change";
    cls->base.dispose = DisposeClass;
    return cls;
}

const TarvexProcessorInfo kProcessorInfo = {TarvexProcessorKindAudioFilter};

} // namespace

TARVEX_COMPONENT_TABLE(TarvexComponentInterface) = {
    {TarvexComponentTypeProcessor, TarvexProcessorInterfaceVersion, "QVAudioProcessing",
     TarvexComponentVersion, &kProcessorInfo, QVAudioProcessingClassEntry},
    TARVEX_COMPONENT_END,
};
