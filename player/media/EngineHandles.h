// The engine's handles as the media controller holds them, declared without
// the engine's headers: a window that includes the controller sees opaque
// pointers and has no engine call to make with them. Code in player/media/
// and the tests include engine/Tarvex.h for the full types; these typedefs
// name the same types.
#pragma once

struct xine_s;
struct xine_stream_s;
struct xine_video_port_s;
struct xine_audio_port_s;
struct xine_event_queue_s;

typedef struct xine_s TarvexEngine;
typedef struct xine_stream_s TarvexInstance;
typedef struct xine_video_port_s TarvexVideoPort;
typedef struct xine_audio_port_s TarvexAudioPort;
typedef struct xine_event_queue_s TarvexEventQueue;

struct TarvexVideoWindowInfo;
struct TarvexAudioOutputData;
