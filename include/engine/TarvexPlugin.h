// What our plug-ins (Tempovox, Discwalk, Scaleview, Bandshape) see of the
// engine: its records under their Tarvex names (TarvexTypes.h) and the engine
// calls they make. Plug-ins are loaded and called by the engine's own threads.
#pragma once

#include <sys/time.h>

#include "engine/TarvexTypes.h"

// Exports a plug-in file's component table both as TarvexComponentInterface
// and under the symbol the engine looks up. The table ends with a row of
// zeros whose id is "" (TARVEX_COMPONENT_END).
#define TARVEX_COMPONENT_TABLE(symbol)                                                             \
    extern "C" __attribute__((visibility("default"))) const TarvexComponentRow symbol[];           \
    extern "C" __attribute__((visibility("default"), alias(#symbol)))                              \
    const TarvexComponentRow xine_plugin_info[];                                                   \
    extern "C" const TarvexComponentRow symbol[]

#define TARVEX_COMPONENT_END                                                                       \
    {                                                                                              \
        0, 0, "", 0, nullptr, nullptr                                                              \
    }

// Processor header and intercepted ports.
inline void TarvexCreateProcessor(TarvexProcessor *processor, int audioInputs, int videoInputs)
{
    _x_post_init(processor, audioInputs, videoInputs);
}
inline TarvexProcessorAudioPort *TarvexAudioOutPeek(TarvexProcessor *processor,
                                                    TarvexAudioPort *target,
                                                    TarvexProcessorPortInput **input,
                                                    TarvexProcessorPortOutput **output)
{
    return _x_post_intercept_audio_port(processor, target, input, output);
}
inline int TarvexDestroyProcessor(TarvexProcessor *processor)
{
    return _x_post_dispose(processor);
}
inline void std_ListPushBack(xine_list_t *list, void *item)
{
    xine_list_push_back(list, item);
}

// Packets and time.
inline void TarvexMixInfo(TarvexPacketInfo *destination, const TarvexPacketInfo *source)
{
    _x_extra_info_merge(destination, source);
}
// The packet information of what the instance put out last (picture or sound);
// its vpts is when that is due, on the clock of TarvexGetCurrentClock.
inline void TarvexGetCurrentPacketInfo(TarvexInstance *instance, TarvexPacketInfo *info)
{
    _x_get_current_info(instance, info, sizeof *info);
}
// The instance's presentation clock, 90 kHz.
inline int64_t TarvexGetCurrentClock(TarvexInstance *instance)
{
    return xine_get_current_vpts(instance);
}
inline int TarvexGetTime(struct timeval *now, void *unused)
{
    (void)unused;
    return xine_monotonic_clock(now, nullptr);
}

// Stream and meta information of an instance.
inline void TarvexSetInfo(TarvexInstance *instance, int key, int value)
{
    _x_stream_info_set(instance, key, value);
}
inline uint32_t TarvexGetInfo(TarvexInstance *instance, int key)
{
    return _x_stream_info_get(instance, key);
}
inline void TarvexSetMetaDescription(TarvexInstance *instance, int key, const char *text)
{
    _x_meta_info_set_utf8(instance, key, text);
}
inline void TarvexFlushDemuxer(TarvexInstance *instance)
{
    _x_demux_flush_engine(instance);
}
// What follows a flush starts afresh, as after a seek: the packet stamped
// firstPts is due now, not after the ones the flush dropped.
inline void TarvexRestartTimeline(TarvexInstance *instance, int64_t firstPts)
{
    _x_demux_control_newpts(instance, firstPts, BUF_FLAG_SEEK);
}
// Nonzero while the engine wants the input thread back (stop, seek, close):
// an input that waits should give up.
inline int TarvexActionPending(TarvexInstance *instance)
{
    return _x_action_pending(instance);
}
// Messages to the player: the arguments are strings, ended by a null pointer.
template <typename... Texts>
inline int TarvexPostMessageToMainApplication(TarvexInstance *instance, int type, Texts... texts)
{
    return _x_message(instance, type, texts...);
}
