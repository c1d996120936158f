// The usage rules every processor's intercepted audio port follows, and the
// parameter-row helpers of a processor's "parameters" input.
//
// Port uses: Open counts a use, Close releases it; a processor whose disposal
// was asked for while a port was in use is disposed of by the last Close.
// Note that wiring an instance's audio source to a processor also takes a use,
// released only when the source is wired back to the output port
// (TarvexDestroyInstance does that).
#pragma once

#include <cstddef>

#include "engine/TarvexPlugin.h"

// Open: renew a revoked run ticket, count the use, remember the format.
// Called on the engine's decoder thread before the call goes downstream.
void TarvexPortOpenUse(TarvexProcessorAudioPort *port, TarvexInstance *instance, uint32_t bits,
                       uint32_t rate, int mode);

// Close: after the call has gone downstream. Drops the use and, at the last
// one with a disposal pending, disposes of the processor.
void TarvexPortCloseUse(TarvexProcessorAudioPort *port);

// Dispose rule: true when the engine has released the header and the processor
// may free its own members and the record; false while a port is in use.
bool TarvexProcessorMayFree(TarvexProcessor *processor);

// Rows of a parameter descriptor. The list ends with TARVEX_PARAM_END.
#define TARVEX_PARAM(kind, block, member, enums, lo, hi, ro, text)                                 \
    {                                                                                              \
        kind, #member, static_cast<int>(sizeof(((block *)nullptr)->member)),                       \
            static_cast<int>(offsetof(block, member)), enums, lo, hi, ro, text                     \
    }
#define TARVEX_PARAM_END                                                                           \
    {                                                                                              \
        TarvexParamTypeEnd, nullptr, 0, 0, nullptr, 0, 0, 1, nullptr                               \
    }
