// The player's engine calls over xine-lib 1.2.
#include "engine/Tarvex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/Xlib.h>

#include "EngineRegistry.h"
#include "FieldmendParameters.h"
#include "RegularBlitview.h"

namespace {

// Component ids the player asks for that this layer handles itself instead of passing them to xine
// by name.
const char *const kAudioOutputId = "WindowsAudioOutputNew";
const char *const kFieldmendId = "Fieldmend";

// Every call below shares this one registry, which links ports, instances, window records and
// Fieldmend processors across calls.
EngineRegistry &registry()
{
    return EngineRegistry::instance();
}

} // namespace

TarvexEngine *TarvexCreate()
{
    return xine_new();
}

void TarvexInitialize(TarvexEngine *engine)
{
    // XINE_PLUGIN_PATH replaces xine's search path, so xine's own folder is named too.
    std::string path;
    // An unset or empty variable adds nothing; with the folder /x the path becomes "/x:" followed
    // by xine's plug-in folder. It is set before xine_init, which is where xine reads it.
    if (const char *folder = std::getenv(TARVEX_COMPONENT_FOLDER_VARIABLE))
        if (*folder)
            path = std::string(folder) + ":";
    path += TARVEX_XINE_PLUGIN_DIR;
    setenv("XINE_PLUGIN_PATH", path.c_str(), 1);
    xine_init(engine);
}

void TarvexDestroy(TarvexEngine *engine)
{
    xine_exit(engine);
}

TarvexVideoPort *TarvexVideoOpen(TarvexEngine *engine, const char *id, int windowKind, void *data)
{
    TarvexVideoPort *port = nullptr;
    std::function<void()> release;
    // Only our window record carries the audio offset.
    const bool windowRecord =
        windowKind == TarvexWindowKindDirectX || (id && std::strcmp(id, RegularBlitview::id) == 0);
    // When the variable names a driver, every window-record open goes to it with no visual, yet
    // the record is still registered below so the audio offset applies; release stays empty on
    // every path but RegularBlitview.
    const char *standIn = std::getenv(TARVEX_VIDEO_DRIVER_VARIABLE);
    if (windowRecord && standIn && *standIn)
        port = xine_open_video_driver(engine, standIn, XINE_VISUAL_TYPE_NONE, nullptr);
    else if (id && std::strcmp(id, RegularBlitview::id) == 0)
        port = RegularBlitview::open(engine, static_cast<TarvexVideoWindowInfo *>(data), &release);
    else
        port = xine_open_video_driver(engine, id, windowKind, data);
    // Only opened ports are registered, and data is recorded as the port's window only when
    // windowRecord holds.
    if (port) {
        registry().addVideoPort(port,
                                windowRecord ? static_cast<TarvexVideoWindowInfo *>(data) : nullptr,
                                std::move(release));
    }
    return port;
}

TarvexAudioPort *TarvexAudioOpen(TarvexEngine *engine, const char *id, void *data)
{
    // Any id but WindowsAudioOutputNew, null included, goes to xine unchanged; a driver named in
    // the variable is opened without the fallback below.
    if (!id || std::strcmp(id, kAudioOutputId) != 0)
        return xine_open_audio_driver(engine, id, data);
    const char *named = std::getenv(TARVEX_AUDIO_DRIVER_VARIABLE);
    if (named && *named)
        return xine_open_audio_driver(engine, named, nullptr);
    // A null id lets xine probe for a driver.
    TarvexAudioPort *port = xine_open_audio_driver(engine, nullptr, nullptr);
    if (!port) {
        // A machine without a sound device still plays the picture.
        std::printf("No audio device found; playing without sound.\n");
        port = xine_open_audio_driver(engine, "none", nullptr);
    }
    return port;
}

void TarvexVideoClose(TarvexEngine *engine, TarvexVideoPort *port)
{
    // The release is taken out of the registry first but run only after xine has closed the port,
    // since it frees the visual the port draws with.
    std::function<void()> release = registry().removeVideoPort(port);
    xine_close_video_driver(engine, port);
    if (release)
        release();
}

void TarvexAudioClose(TarvexEngine *engine, TarvexAudioPort *port)
{
    xine_close_audio_driver(engine, port);
}

TarvexInstance *TarvexCreateInstance(TarvexEngine *engine, TarvexAudioPort *audio,
                                     TarvexVideoPort *video)
{
    // Registered only on success, with both ports, so that destroy and the audio offset can find
    // them.
    TarvexInstance *instance = xine_stream_new(engine, audio, video);
    if (instance)
        registry().addInstance(instance, audio, video);
    return instance;
}

void TarvexDestroyInstance(TarvexInstance *instance)
{
    TarvexAudioPort *audio = nullptr;
    TarvexVideoPort *video = nullptr;
    // An instance the registry does not know is still disposed, just without rewiring.
    if (registry().outputsOf(instance, &audio, &video)) {
        // Release the port uses that wiring took, or the processors never free.
        if (audio)
            xine_post_wire_audio_port(xine_get_audio_source(instance), audio);
        if (video)
            xine_post_wire_video_port(xine_get_video_source(instance), video);
        registry().removeInstance(instance);
    }
    xine_dispose(instance);
}

int TarvexOpenInstance(TarvexInstance *instance, const char *mrl)
{
    // The offset is applied before each open, and before each play below, so the stream runs with
    // the window record's current value.
    TarvexApplyAudioOffset(instance);
    return xine_open(instance, mrl);
}

void TarvexCloseInstance(TarvexInstance *instance)
{
    xine_close(instance);
}

int TarvexStartPlayback(TarvexInstance *instance, int startPosition, int startMs)
{
    TarvexApplyAudioOffset(instance);
    return xine_play(instance, startPosition, startMs);
}

void TarvexStopPlayback(TarvexInstance *instance)
{
    xine_stop(instance);
}

int TarvexStatus(TarvexInstance *instance)
{
    return xine_get_status(instance);
}

int TarvexGetPosition(TarvexInstance *instance, int *ms)
{
    int position = 0, time = 0, length = 0;
    const int ok = xine_get_pos_length(instance, &position, &time, &length);
    *ms = ok ? time : 0;
    return ok;
}

int TarvexGetDuration(TarvexInstance *instance, int *ms)
{
    int position = 0, time = 0, length = 0;
    const int ok = xine_get_pos_length(instance, &position, &time, &length);
    *ms = ok ? length : 0;
    return ok;
}

void TarvexSetValueForKey(TarvexInstance *instance, int key, int value)
{
    // This key never reaches xine: setting it does nothing and reading it gives 0.
    if (key == TarvexKeyResetAfterStart)
        return;
    xine_set_param(instance, key, value);
}

int TarvexGetValueForKey(TarvexInstance *instance, int key)
{
    if (key == TarvexKeyResetAfterStart)
        return 0;
    return xine_get_param(instance, key);
}

uint32_t TarvexPGetInfo(TarvexInstance *instance, int key)
{
    return xine_get_stream_info(instance, key);
}

const char *TarvexPGetMetaDescription(TarvexInstance *instance, int key)
{
    return xine_get_meta_info(instance, key);
}

int TarvexGetAudioLanguage(TarvexInstance *instance, int channel, char *language)
{
    return xine_get_audio_lang(instance, channel, language);
}

int TarvexGetSubTitleLanguage(TarvexInstance *instance, int channel, char *language)
{
    return xine_get_spu_lang(instance, channel, language);
}

TarvexMrl **TarvexGetTitles(TarvexEngine *engine, const char *componentId, const char *startMrl,
                            int *count)
{
    return xine_get_browse_mrls(engine, componentId, startMrl, count);
}

void TarvexApplyAudioOffset(TarvexInstance *instance)
{
    TarvexAudioPort *audio = nullptr;
    TarvexVideoPort *video = nullptr;
    // Nothing happens for an instance without a registered video port, or for a port with no
    // window record or no offset.
    if (!registry().outputsOf(instance, &audio, &video) || !video)
        return;
    TarvexVideoWindowInfo *window = registry().windowOf(video);
    // The factor 90 turns the record's value into xine's 90 kHz ticks: 40 becomes 3600.
    if (window && window->audioOffset)
        xine_set_param(instance, XINE_PARAM_AV_OFFSET, *window->audioOffset * 90);
}

TarvexProcessor *TarvexGetProcessor(TarvexEngine *engine, const char *id, int inputs,
                                    TarvexAudioPort **audioTargets, TarvexVideoPort **videoTargets,
                                    void *extra)
{
    (void)extra; // xine 1.2 hands a post class no data
    const bool fieldmend = id && std::strcmp(id, kFieldmendId) == 0;
    // Fieldmend is opened under the xine id FieldmendParameters gives and is then remembered, so
    // its "parameters" input can be served separately.
    xine_post_t *post = xine_post_init(engine, fieldmend ? FieldmendParameters::xineId : id, inputs,
                                       audioTargets, videoTargets);
    TarvexProcessor *processor = reinterpret_cast<TarvexProcessor *>(post);
    if (processor && fieldmend)
        registry().addFieldmend(processor);
    return processor;
}

void TarvexRemoveProcessor(TarvexEngine *engine, TarvexProcessor *processor)
{
    // Forgotten before disposal, so the registry keeps no pointer to a freed processor.
    registry().removeProcessor(processor);
    xine_post_dispose(engine, TarvexProcessorSelf(processor));
}

const char *const *TarvexGetInputNameForProcessor(TarvexProcessor *processor)
{
    return xine_post_list_inputs(TarvexProcessorSelf(processor));
}

TarvexProcessorInput *TarvexProcessorGetInput(TarvexProcessor *processor, const char *name)
{
    // Only the "parameters" input of a registered Fieldmend is answered by FieldmendParameters;
    // every other name goes to xine.
    if (name && std::strcmp(name, "parameters") == 0 && registry().isFieldmend(processor))
        return FieldmendParameters::input(processor);
    return xine_post_input(TarvexProcessorSelf(processor), name);
}

TarvexProcessorOutput *TarvexGetSoundInstance(TarvexInstance *instance)
{
    return xine_get_audio_source(instance);
}

TarvexProcessorOutput *TarvexGetImageInstance(TarvexInstance *instance)
{
    return xine_get_video_source(instance);
}

int TarvexConnectProcessor(TarvexProcessorOutput *output, TarvexProcessorInput *input)
{
    return xine_post_wire(output, input);
}

int TarvexSendWindowData(TarvexVideoPort *port, int type, void *data)
{
    // For an expose, the TarvexRect becomes an X expose event on the record's window: {10, 20,
    // 110, 70} gives x 10, y 20, width 100, height 50. Without a window record or a rect the call
    // answers 0 and sends nothing.
    if (type == TarvexGuiExpose) {
        const TarvexVideoWindowInfo *window = registry().windowOf(port);
        const TarvexRect *area = static_cast<const TarvexRect *>(data);
        if (!window || !area)
            return 0;
        XEvent event{};
        event.xexpose.type = Expose;
        event.xexpose.window = window->window;
        event.xexpose.x = area->left;
        event.xexpose.y = area->top;
        event.xexpose.width = area->right - area->left;
        event.xexpose.height = area->bottom - area->top;
        // A count of 0 tells the output that no further expose events follow in this batch.
        event.xexpose.count = 0;
        return xine_port_send_gui_data(port, type, &event);
    }
    // Every other type passes data through unchanged.
    return xine_port_send_gui_data(port, type, data);
}
