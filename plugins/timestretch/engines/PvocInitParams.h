// The record the slow-down unit fills and hands to its engine. What keepLeadIn, reinit,
// unityTime, pitchOnly and each option word mean for an engine is that engine's business.
#pragma once

#include <cstdint>

struct PvocInitParams {
    uint8_t fullReset = 0; // 1 only in the engine's copy while a full Init runs
    uint8_t keepLeadIn = 0;
    uint8_t reinit = 0; // 1: full re-initialisation, 0: live update
    uint8_t unityTime = 0;
    float timeFactor = 0.0f; // duration factor: 2.0 plays at half speed
    float pitchSemitones = 0.0f;
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0; // Hz
    int32_t quality = -1;
    int32_t channels = 0;
    uint8_t pitchOnly = 0;
    int32_t engineOptions[6] = {-1, -1, -1, -1, -1, -1};
};
