// The settings block of QVAudioProcessing, as the player reads and writes it by name through
// the processor's "parameters" input: 104 bytes, each value at the offset its descriptor
// row names (checked below), doubles on 8-byte boundaries; the words at 4 and 36 hold
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/TarvexTypes.h"

struct QVAudioProcessingParams {
    int32_t iEnableProcessing; // 0: the audio passes through unchanged
    double dTCValue;           // duration factor: 2.0 plays at half speed
    double dPCValue;           // pitch shift in semitones
    int32_t iPvocType;         // 0 PvocOld, 1 PvocNew, 2 PvocMulti, 3 PvocTransPre, 4 PvocBypass
    int32_t iQualityFactor;    // engine quality, 0 lowest
    int32_t iEnableEQ;
    double dEQPreamp; // linear gain applied with the equaliser
    double dEQValue1; // linear gains of the seven bands
    double dEQValue2;
    double dEQValue3;
    double dEQValue4;
    double dEQValue5;
    double dEQValue6;
    double dEQValue7;
};

static_assert(sizeof(QVAudioProcessingParams) == 104, "block size");
static_assert(offsetof(QVAudioProcessingParams, iEnableProcessing) == 0, "iEnableProcessing");
static_assert(offsetof(QVAudioProcessingParams, dTCValue) == 8, "dTCValue");
static_assert(offsetof(QVAudioProcessingParams, dPCValue) == 16, "dPCValue");
static_assert(offsetof(QVAudioProcessingParams, iPvocType) == 24, "iPvocType");
static_assert(offsetof(QVAudioProcessingParams, iQualityFactor) == 28, "iQualityFactor");
static_assert(offsetof(QVAudioProcessingParams, iEnableEQ) == 32, "iEnableEQ");
static_assert(offsetof(QVAudioProcessingParams, dEQPreamp) == 40, "dEQPreamp");
static_assert(offsetof(QVAudioProcessingParams, dEQValue1) == 48, "dEQValue1");
static_assert(offsetof(QVAudioProcessingParams, dEQValue7) == 96, "dEQValue7");

// The values a new instance starts with: processing on, factor 1, no pitch shift,
// PvocTransPre at quality 2, equaliser off with every gain 1.
QVAudioProcessingParams DefaultQVAudioProcessingParams();

// The seven band gains in order.
void EqGains(const QVAudioProcessingParams &p, float gains[7]);

// The descriptor the parameters input answers: {104, rows}.
TarvexParameterDescriptor *QVAudioProcessingDescriptor();
