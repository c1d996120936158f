// Tarvex names for the engine's handles and records. The engine is xine-lib
// 1.2; where its layout differs from the 32-bit build the names come from
// (wider pointers, strings in place of identifier functions, other field
// orders), the engine's layout is the one that counts.
#pragma once

#include <cstdint>

#include "engine/TarvexPictureRect.h"
#include "engine/TarvexXine.h"

// Handles the player holds.
typedef xine_t TarvexEngine;
typedef xine_stream_t TarvexInstance;
typedef xine_video_port_t TarvexVideoPort;
typedef xine_audio_port_t TarvexAudioPort;
typedef xine_event_queue_t TarvexEventQueue;
typedef xine_event_t TarvexEvent;
// The payload of a message event: the type, then texts at offsets from its start.
typedef xine_ui_message_data_t TarvexMessageData;
typedef xine_mrl_t TarvexMrl;
typedef xine_cfg_entry_t TarvexSettingEntry;
typedef xine_event_listener_cb_t TarvexEventCallback;

// Processors (post plug-ins). A processor instance starts with the engine's header.
typedef post_plugin_t TarvexProcessor;
typedef post_class_t TarvexProcessorClass;
typedef post_audio_port_t TarvexProcessorAudioPort;
typedef xine_post_in_t TarvexProcessorInput;
typedef xine_post_out_t TarvexProcessorOutput;
// The engine's records behind an intercepted port's input and output.
typedef post_in_t TarvexProcessorPortInput;
typedef post_out_t TarvexProcessorPortOutput;
typedef xine_post_api_t TarvexParameterApi;
typedef xine_post_api_descr_t TarvexParameterDescriptor;
typedef xine_post_api_parameter_t TarvexParameter;
typedef xine_ticket_t TarvexRunTicket;

// Component table and classes.
typedef plugin_info_t TarvexComponentRow;
typedef vo_info_t TarvexDisplayInfo;
typedef post_info_t TarvexProcessorInfo;
typedef input_info_t TarvexReaderInfo;
typedef void *(*TarvexComponentInit)(xine_t *engine, const void *data);
typedef input_class_t TarvexReaderClass;
typedef input_plugin_t TarvexReader;
typedef video_driver_class_t TarvexDisplayClass;
typedef vo_driver_t TarvexDisplayDriver;
typedef audio_driver_class_t TarvexAudioDriverClass;
typedef ao_driver_t TarvexAudioDriver;

// Packets, frames, clocks, settings.
typedef audio_buffer_t TarvexAudioPacket;
typedef extra_info_t TarvexPacketInfo;
typedef buf_element_t TarvexDemuxPacket;
typedef fifo_buffer_t TarvexPacketQueue;
typedef vo_frame_t TarvexOutputFrame;
typedef metronom_t TarvexTimestampMapper;
typedef metronom_clock_t TarvexClock;
typedef scr_plugin_t TarvexClockProvider;
typedef config_values_t TarvexSettings;
typedef xine_config_cb_t TarvexSettingChangedCallback;
typedef spu_decoder_t TarvexSubpictureDecoder;
typedef xine_input_data_t TarvexInputEventData;
typedef xine_ui_data_t TarvexTitleEventData;

// Component types, flags and the interface versions of this engine.
enum {
    TarvexComponentTypeInput = PLUGIN_INPUT,
    TarvexComponentTypeDisplay = PLUGIN_VIDEO_OUT,
    TarvexComponentTypeProcessor = PLUGIN_POST,
    TarvexComponentTypeModule = PLUGIN_XINE_MODULE,
    TarvexComponentPreload = PLUGIN_MUST_PRELOAD,

    TarvexReaderInterfaceVersion = INPUT_PLUGIN_IFACE_VERSION,      // 18
    TarvexDisplayInterfaceVersion = VIDEO_OUT_DRIVER_IFACE_VERSION, // 22
    TarvexProcessorInterfaceVersion = POST_PLUGIN_IFACE_VERSION,    // 10
    TarvexComponentVersion = 10000,

    TarvexProcessorKindVideoFilter = XINE_POST_TYPE_VIDEO_FILTER,
    TarvexProcessorKindAudioFilter = XINE_POST_TYPE_AUDIO_FILTER,
    TarvexProcessorDataParameters = XINE_POST_DATA_PARAMETERS,

    TarvexWindowKindDirectX = XINE_VISUAL_TYPE_DIRECTX, // 7

    TarvexParamTypeEnd = POST_PARAM_TYPE_LAST,
    TarvexParamTypeInt = POST_PARAM_TYPE_INT,
    TarvexParamTypeDouble = POST_PARAM_TYPE_DOUBLE,
    TarvexParamTypeBool = POST_PARAM_TYPE_BOOL,
};

// Stream information, meta information, keys, status, events.
enum {
    TarvexInfoVideoWidth = XINE_STREAM_INFO_VIDEO_WIDTH,               // 2
    TarvexInfoVideoHeight = XINE_STREAM_INFO_VIDEO_HEIGHT,             // 3
    TarvexInfoIgnoreSubpicture = XINE_STREAM_INFO_IGNORE_SPU,          // 22
    TarvexInfoVideoHasStill = XINE_STREAM_INFO_VIDEO_HAS_STILL,        // 23
    TarvexInfoMaxSubpictureChannel = XINE_STREAM_INFO_MAX_SPU_CHANNEL, // 25
    TarvexInfoTitleNumber = XINE_STREAM_INFO_DVD_TITLE_NUMBER,         // 30
    TarvexInfoTitleCount = XINE_STREAM_INFO_DVD_TITLE_COUNT,           // 31
    TarvexInfoChapterNumber = XINE_STREAM_INFO_DVD_CHAPTER_NUMBER,     // 32
    TarvexInfoChapterCount = XINE_STREAM_INFO_DVD_CHAPTER_COUNT,       // 33
    TarvexInfoAngleNumber = XINE_STREAM_INFO_DVD_ANGLE_NUMBER,         // 34
    TarvexInfoAngleCount = XINE_STREAM_INFO_DVD_ANGLE_COUNT,           // 35

    TarvexMetaDiscName = 12,
    TarvexMetaDiscSerial = 13,

    TarvexKeyAvOffset = XINE_PARAM_AV_OFFSET,
    TarvexKeyAudioChannel = XINE_PARAM_AUDIO_CHANNEL_LOGICAL,      // 3
    TarvexKeySubpictureChannel = XINE_PARAM_SPU_CHANNEL,           // 4
    TarvexKeyVolume = XINE_PARAM_AUDIO_VOLUME,                     // 6
    TarvexKeyPrebuffer = XINE_PARAM_METRONOM_PREBUFFER,            // 17
    TarvexKeyEarlyFinishedEvent = XINE_PARAM_EARLY_FINISHED_EVENT, // 31
    TarvexKeyResetAfterStart = 117, // a key of the original engine build; no-op here

    TarvexStatusStopped = XINE_STATUS_STOP, // 1
    TarvexStatusPlaying = XINE_STATUS_PLAY, // 2
    TarvexSpeedNormal = XINE_SPEED_NORMAL,

    TarvexEventPlaybackFinished = XINE_EVENT_UI_PLAYBACK_FINISHED, // 1
    TarvexEventChannelsChanged = XINE_EVENT_UI_CHANNELS_CHANGED,   // 2
    TarvexEventSetTitle = XINE_EVENT_UI_SET_TITLE,                 // 3
    TarvexEventButtonHighlight = XINE_EVENT_SPU_BUTTON,            // 11
    TarvexEventMessage = XINE_EVENT_UI_MESSAGE,                    // 4
    TarvexEventPrevious = XINE_EVENT_INPUT_PREVIOUS,               // 116
    TarvexEventNext = XINE_EVENT_INPUT_NEXT,                       // 115

    TarvexMessageFileNotFound = XINE_MSG_FILE_NOT_FOUND,      // 6
    TarvexMessageReadError = XINE_MSG_READ_ERROR,             // 7
    TarvexMessagePermissionError = XINE_MSG_PERMISSION_ERROR, // 12
    TarvexMessageFileEmpty = XINE_MSG_FILE_EMPTY,             // 13

    // Window exchange with the video output (xine_port_send_gui_data types).
    TarvexGuiWindowMoved = 0,                                  // the window was sized or moved
    TarvexGuiDrawableChanged = XINE_GUI_SEND_DRAWABLE_CHANGED, // 2
    TarvexGuiExpose = XINE_GUI_SEND_EXPOSE_EVENT,              // 3: redraw the last frame
    TarvexGuiFillWindow = 22,                                  // paint the picture rectangle black
};

// Pixel rectangle in window client coordinates: left, top, right, bottom.
struct TarvexRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The record the player hands to the video output as its visual. The video
// output keeps a pointer to it for as long as the port is open and writes the
// picture rectangle on every displayed frame, on its own thread: the rectangle is
// written and read only through engine/TarvexPictureRect.h (for this record,
// TarvexPublishPicture and TarvexReadPicture below).
struct TarvexVideoWindowInfo {
    int32_t *audioOffset;     // the player's audio offset in milliseconds
    unsigned long window;     // X11 window id of the video area
    void *module;             // unused on this platform (NULL)
    TarvexRect picture;       // aspect-fitted picture inside the window
    int32_t fullScreen;       // 1 while the main window is full screen
    uint32_t pictureSequence; // the picture's publication count (in what was padding)
    unsigned long background; // background pixel of the colour key
    uint32_t colourKey;       // 0x00BBGGRR
};

inline void TarvexPublishPicture(TarvexVideoWindowInfo *window, const TarvexRect &picture)
{
    const int32_t values[4] = {picture.left, picture.top, picture.right, picture.bottom};
    TarvexPictureRect::publish(&window->pictureSequence,
                               reinterpret_cast<int32_t *>(&window->picture), values);
}

// One whole rectangle as some publish left it; zero before the first.
inline TarvexRect TarvexReadPicture(const TarvexVideoWindowInfo &window)
{
    int32_t v[4];
    TarvexPictureRect::read(&window.pictureSequence,
                            reinterpret_cast<const int32_t *>(&window.picture), v);
    return TarvexRect{v[0], v[1], v[2], v[3]};
}

// Handed to the audio output and, as extra data, to the time-stretch processor,
// which reads the second word as a restart flag.
struct TarvexAudioOutputData {
    unsigned long window;
    uint32_t restart;
    uint32_t reserved;
};
