// An engine brought up through the Tarvex layer with xine's headless outputs,
// for tests that play media without a window. The component folder defaults
// to the build's Components folder.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/Tarvex.h"

struct HeadlessEngine {
    TarvexEngine *engine = nullptr;
    TarvexVideoPort *video = nullptr;
    TarvexAudioPort *audio = nullptr;
    TarvexInstance *instance = nullptr;

    // audioDriver: "none", or "file" to write the sound to $XINE_WAVE_OUTPUT.
    // videoId, windowKind, visual: another video output, e.g. "WindowsVistaScaleview"
    // of window kind 7 on a TarvexVideoWindowInfo.
    explicit HeadlessEngine(const std::string &components = LYR_COMPONENTS_DIR,
                            const char *audioDriver = "none", const char *videoId = "none",
                            int windowKind = XINE_VISUAL_TYPE_NONE, void *visual = nullptr)
    {
        setenv(TARVEX_COMPONENT_FOLDER_VARIABLE, components.c_str(), 1);
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, audioDriver, 1);
        engine = TarvexCreate();
        TarvexInitialize(engine);
        video = TarvexVideoOpen(engine, videoId, windowKind, visual);
        audio = TarvexAudioOpen(engine, "WindowsAudioOutputNew", nullptr);
        if (video)
            instance = TarvexCreateInstance(engine, audio, video);
    }

    ~HeadlessEngine()
    {
        if (instance) {
            TarvexCloseInstance(instance);
            TarvexDestroyInstance(instance);
        }
        if (audio)
            TarvexAudioClose(engine, audio);
        if (video)
            TarvexVideoClose(engine, video);
        if (engine)
            TarvexDestroy(engine);
    }

    HeadlessEngine(const HeadlessEngine &) = delete;
    HeadlessEngine &operator=(const HeadlessEngine &) = delete;
};
