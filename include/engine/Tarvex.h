// The engine calls the player makes, under their Tarvex names. Each is a thin
// call into xine-lib 1.2 (engine/Tarvex.cpp); the few places where this engine
// differs from the build the player was written for are bridged there and
// said next to the declaration. All calls run on the caller's thread; the
// engine accepts them from any thread.
#pragma once

#include "engine/TarvexTypes.h"

// Environment variable that names the folder of our plug-ins (Components).
#define TARVEX_COMPONENT_FOLDER_VARIABLE "ZADavaFolderUNICODE"
// Names a specific xine audio output for "WindowsAudioOutputNew" ("none", or
// "file", which writes a WAV named by XINE_WAVE_OUTPUT); unset: auto-probe.
#define TARVEX_AUDIO_DRIVER_VARIABLE "LYRANDEL_AUDIO_DRIVER"
// Names a xine video output that needs no window (e.g. "none") to stand in for
// any output opened on the player's window record; for running without a
// display. Unset: the output asked for opens.
#define TARVEX_VIDEO_DRIVER_VARIABLE "LYRANDEL_VIDEO_DRIVER"

// Engine.
TarvexEngine *TarvexCreate();
// Points the engine at ZADavaFolderUNICODE, then at xine's own plug-ins, and initialises it.
void TarvexInitialize(TarvexEngine *engine);
void TarvexDestroy(TarvexEngine *engine);

// Outputs. "WindowsRegularBlitview" is xine's X11 shared-memory output on the
// window of a TarvexVideoWindowInfo; "WindowsAudioOutputNew" is xine's audio
// output (see TARVEX_AUDIO_DRIVER_VARIABLE). Other ids go to xine unchanged,
// except that TARVEX_VIDEO_DRIVER_VARIABLE replaces every output opened on a
// window record.
TarvexVideoPort *TarvexVideoOpen(TarvexEngine *engine, const char *id, int windowKind, void *data);
TarvexAudioPort *TarvexAudioOpen(TarvexEngine *engine, const char *id, void *data);
void TarvexVideoClose(TarvexEngine *engine, TarvexVideoPort *port);
void TarvexAudioClose(TarvexEngine *engine, TarvexAudioPort *port);

// Instances (streams).
TarvexInstance *TarvexCreateInstance(TarvexEngine *engine, TarvexAudioPort *audio,
                                     TarvexVideoPort *video);
// Rewires the instance's sources to its own outputs first, so processors wired
// into it are released and can be disposed of.
void TarvexDestroyInstance(TarvexInstance *instance);
int TarvexOpenInstance(TarvexInstance *instance, const char *mrl);
void TarvexCloseInstance(TarvexInstance *instance);
int TarvexStartPlayback(TarvexInstance *instance, int startPosition, int startMs);
void TarvexStopPlayback(TarvexInstance *instance);
int TarvexStatus(TarvexInstance *instance);
// Position and length in milliseconds; nonzero when the value is valid.
int TarvexGetPosition(TarvexInstance *instance, int *ms);
int TarvexGetDuration(TarvexInstance *instance, int *ms);
// Key 117 belongs to the original engine build: accepted and ignored.
void TarvexSetValueForKey(TarvexInstance *instance, int key, int value);
int TarvexGetValueForKey(TarvexInstance *instance, int key);
uint32_t TarvexPGetInfo(TarvexInstance *instance, int key);
const char *TarvexPGetMetaDescription(TarvexInstance *instance, int key);
int TarvexGetAudioLanguage(TarvexInstance *instance, int channel, char *language);
int TarvexGetSubTitleLanguage(TarvexInstance *instance, int channel, char *language);
TarvexMrl **TarvexGetTitles(TarvexEngine *engine, const char *componentId, const char *startMrl,
                            int *count);
// The audio offset lives in the player (word 0 of its TarvexVideoWindowInfo);
// xine takes it as a stream parameter. Call after the offset changes; the
// layer also applies it on every open and start.
void TarvexApplyAudioOffset(TarvexInstance *instance);

// Events.
TarvexEventQueue *TarvexCreateEventQueue(TarvexInstance *instance);
void TarvexDestroyEventQueue(TarvexEventQueue *queue);
void TarvexCreateEventHandler(TarvexEventQueue *queue, TarvexEventCallback callback, void *user);
void TarvexPostEvent(TarvexInstance *instance, const TarvexEvent *event);
const TarvexEvent *TarvexGetEvent(TarvexEventQueue *queue);
void TarvexFreeEvent(const TarvexEvent *event);

// Processors. The sixth argument of TarvexGetProcessor cannot reach a xine 1.2
// post class (its class data is always NULL): it is accepted and dropped.
// "Fieldmend" is xine's tvtime deinterlacer, its parameters named type, active,
// pd, frm, reduceFrameRate, pff, cf and NoImgConv.
TarvexProcessor *TarvexGetProcessor(TarvexEngine *engine, const char *id, int inputs,
                                    TarvexAudioPort **audioTargets, TarvexVideoPort **videoTargets,
                                    void *extra);
void TarvexRemoveProcessor(TarvexEngine *engine, TarvexProcessor *processor);
const char *const *TarvexGetInputNameForProcessor(TarvexProcessor *processor);
TarvexProcessorInput *TarvexProcessorGetInput(TarvexProcessor *processor, const char *name);
TarvexProcessorOutput *TarvexGetSoundInstance(TarvexInstance *instance);
TarvexProcessorOutput *TarvexGetImageInstance(TarvexInstance *instance);
int TarvexConnectProcessor(TarvexProcessorOutput *output, TarvexProcessorInput *input);
// The public part of a processor, which the parameter interface takes.
inline xine_post_t *TarvexProcessorSelf(TarvexProcessor *processor)
{
    return reinterpret_cast<xine_post_t *>(processor);
}

// Settings registry.
int TarvexSettingsFind(TarvexEngine *engine, const char *key, TarvexSettingEntry *entry);
void TarvexSettingsSetValue(TarvexEngine *engine, const TarvexSettingEntry *entry);

// Sends gui data to the video output (window moved, drawable changed, expose,
// fill). For TarvexGuiExpose, data is the exposed TarvexRect of the window
// (client coordinates); the output gets it as the X expose event xine's
// outputs take.
int TarvexSendWindowData(TarvexVideoPort *port, int type, void *data);
