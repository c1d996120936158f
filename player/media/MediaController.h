// The player's only door to the engine: the windows call the controller and
// see the engine's handles only as opaque pointers. Owns the engine with its
// two output ports for its whole life, and the instance with its two
// processors and its event queue from construction until CloseAndEject (the
// next Open makes them again). Keeps the playback settings and pushes them
// into the engine.
//
// Threads: everything runs on the GUI thread except the listener callback
// (media/MediaEngineListener.h), which the engine calls on its listener
// thread. That thread writes only the atomic channel fields and, under
// titleLock, titleText; what a finished stream needs (a loop restart or a
// stop) it hands to the GUI thread through the main thread dispatcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/EngineHandles.h"
#include "media/VideoPoint.h"

class ProcessorHandle;

// What the main window tells the controller about its video area.
struct VideoSurface {
    unsigned long window = 0;     // X11 window id of the video area
    unsigned long background = 0; // background pixel of the colour key
    uint32_t colourKey = 0;       // 0x00BBGGRR
};

// GetStatus answers.
enum MediaStatus {
    kStatusNone = 0, // no instance
    kStatusStopped = 1,
    kStatusPlaying = 2,
};

// What a ReadErrorHandler is told besides the readers' own message codes
// (6 not found, 7 read error, 12 permission denied, 13 empty).
enum { kReadErrorOpenFailed = 0 };

// Engine events the windows post besides the keyboard map's input events.
enum MediaEvent {
    kEventNextChapter = 115,
    kEventPreviousChapter = 116,
    kEventNextAngle = 117,
    kEventPreviousAngle = 118,
};

class MediaController {
public:
    // Shows a fatal start-up error and ends the process with exit code 1. A
    // handler that returns makes the controller throw std::runtime_error.
    using FatalErrorHandler = void (*)(const char *text);
    // Runs a job on the GUI thread, later.
    using Dispatcher = std::function<void(std::function<void()>)>;

    // Builds the video output's window record on the main window's video
    // area, word 0 the address of audioOffset. Brings the engine and the
    // instance up; a missing component is fatal.
    explicit MediaController(const VideoSurface &surface);
    ~MediaController();
    MediaController(const MediaController &) = delete;
    MediaController &operator=(const MediaController &) = delete;

    static void SetFatalErrorHandler(FatalErrorHandler handler);
    // Without a dispatcher the listener thread runs the job itself.
    void SetMainThreadDispatcher(Dispatcher dispatcher);
    // Told through the dispatcher (nothing without one) that the medium
    // cannot be read: a reader's message with the text it gave (a path, or
    // the navigator's error), or kReadErrorOpenFailed with the MRL after an
    // open failed, which comes after any message the readers gave for it.
    using ReadErrorHandler = std::function<void(int message, const std::string &text)>;
    void SetReadErrorHandler(ReadErrorHandler handler);

    // Opens an MRL (at most kMaxMrlBytes; a longer one is refused) in the
    // instance, making the instance first after CloseAndEject.
    bool Open(const char *mrl, bool isDvd);
    void Close();
    bool Play();
    bool PlayFromTime(int ms, bool restart);
    // Starts playback at ms after an open (the idle pass, a bookmark). A disc
    // just opened cannot be sought before its first block has been read and
    // plays from its start instead; the start is then sought again by the
    // next FollowStart once the engine shows a picture.
    bool StartAtTime(int ms);
    // From the idle pass: seeks the start StartAtTime could not reach, once.
    void FollowStart();
    // Stops, destroys the instance and its processors, and with eject ejects
    // the drive the open MRL named.
    void CloseAndEject(bool eject);

    // A MediaStatus.
    int GetStatus() const;
    bool HasInstance() const
    {
        return instance != nullptr;
    }
    bool IsPlaying() const;
    bool IsStopped() const;
    // Stops playback when there is an instance.
    void StopPlayback();
    // Position and length in ms; false (and *ms untouched) when the engine
    // does not know them or there is no instance.
    bool GetPosition(int *ms) const;
    bool GetDuration(int *ms) const;
    // The playing title and chapter from 0; -1 outside a title (a DVD menu)
    // or without an instance.
    int CurrentTitle() const;
    int CurrentChapter() const;
    // Grows with every medium opened.
    unsigned OpenCount() const
    {
        return openCount.load();
    }
    unsigned AngleCount() const;
    // Moves to angle `target` (from 0) from the one playing, one angle step
    // (engine events 117 and 118) at a time.
    void SelectAngle(int target);
    // The DVD reader's browse list, copied at once (the reader rebuilds it at
    // the next call): entry 0 the whole disc, then "dvd:/<t>" for each title
    // followed by "dvd:/<t>.<c>" for its chapters 2, 3, ... An entry without
    // an MRL is "". Empty for a file or when the reader lists nothing.
    std::vector<std::string> ReadTitleMrls();
    std::string GetDiscName() const;
    // The last title text, or the MRL while there is none.
    std::string GetTitleText();

    void SetTimeStretch(double dTC, bool restart);
    void SetPitch(double semitones);
    void SetPvocType(int type);
    void SetQualityFactor(int quality);
    void SetEQPreamp(double gain);
    void SetEQBands(const double gains[7]);
    // Only with an audio processor, like the two above.
    void SetEQEnabled(bool on);
    // Level 0 to 1; the engine gets EngineVolume(level, volumeExponent).
    void SetVolume(double level);
    void SetDeinterlace(int mode);
    void SetAudioStream(int channel);
    void SetSubtitleStream(int channel);
    // The language of a channel, or null when the channel does not exist.
    const wchar_t *GetAudioLanguageName(int channel);
    const wchar_t *GetSubtitleLanguageName(int channel);
    void SetSeekStyle(int choice);
    // Milliseconds; a playing stream takes the new offset at once.
    void SetAudioOffset(int ms);
    void PostEngineEvent(int type);
    // Next or Prev (kEventNextChapter, kEventPreviousChapter). After a read
    // error ended a disc's playback, the reader still stands where reading
    // stopped: playback starts again and the reader skips from there, so the
    // chapters past damage on the disc can be reached.
    void SkipChapter(int type);
    // Has the video output draw the frame it shows last into an exposed area
    // of the video window (client coordinates), as it is not redrawn until the
    // next frame otherwise.
    void RedrawVideo(int x, int y, int width, int height);

    // The video output and the pointer over the picture.
    // A point of the video area in video pixels; false without an open
    // medium or when the point lies on no picture.
    bool MapToVideo(int x, int y, VideoPoint *point) const;
    // A mouse event (button or move) at a point in video pixels.
    void PostPointerEvent(int type, int button, const VideoPoint &point);
    // The video area was sized (0) or moved (1).
    void NotifyVideoWindow(int change);
    // Read by the video output on its own thread.
    void SetFullScreen(bool fullScreen);

    // The engine's own handles and the window record: opaque outside
    // player/media/, for the media code and the tests.
    TarvexEngine *Engine() const
    {
        return engine;
    }
    TarvexVideoPort *VideoPort() const
    {
        return videoPort;
    }
    TarvexAudioPort *AudioPort() const
    {
        return audioPort;
    }
    TarvexInstance *Instance() const
    {
        return instance;
    }
    TarvexVideoWindowInfo &VideoWindowInfo()
    {
        return *videoWindowInfo;
    }
    // The device or folder of the open disc, for the eject.
    const std::string &EjectDevice() const
    {
        return ejectDevice;
    }

    // Playback state and settings. The GUI thread is the only writer except
    // where marked atomic.
    bool isDvd = false;
    std::string discName;
    char mediaPath[256] = {};
    std::atomic<int> subtitleChannel{-1}; // -1 automatic, -2 off
    std::atomic<unsigned> subtitleCount{0};
    // Set (release) after the three channel fields; read with acquire.
    std::atomic<bool> channelsChanged{false};
    std::atomic<int> audioChannel{-1};
    std::string titleText; // guarded by titleLock
    bool isOpen = false;
    double dTCValue = 1.0; // duration factor: 2.0 plays at half speed
    double dPCValue = 0.0; // semitones
    int iPvocType = 2;
    int iQualityFactor = 0;
    int deinterlaceMode = 0; // 0 off, 1 good, 2 best
    bool loopMode = false;
    int loopStart = 0; // ms
    double volume = 1.0;
    double volumeExponent = 2.0;
    double dEQPreamp = 1.0;
    double dEQValue[7] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    bool iEnableEQ = false;
    int32_t audioOffset = 0; // ms; its address is word 0 of the window record
    bool SeekMode = false;   // DVD positions count within the chapter
    std::unique_ptr<ProcessorHandle> audioProcessor;
    std::unique_ptr<ProcessorHandle> videoProcessor;

private:
    friend struct MediaEngineListener;

    void InitEngine();
    void CreatePlayer();
    void DestroyPlayer();
    void ShutdownEngine();
    void BuildDiscName();
    void StoreSeekStyle(bool chapterRelative);
    int CurrentPosition() const;
    void OnPlaybackFinished(unsigned openCount);
    // From the listener thread: hands the error to the GUI thread.
    void TellReadError(int message, std::string text);
    void Fatal(const char *text);

    std::mutex titleLock;
    TarvexEngine *engine = nullptr;
    TarvexVideoPort *videoPort = nullptr;
    TarvexAudioPort *audioPort = nullptr;
    TarvexInstance *instance = nullptr;
    TarvexEventQueue *eventQueue = nullptr;
    // The video output keeps a pointer to the window record while its port
    // is open, the audio output and processor one to the output data.
    std::unique_ptr<TarvexAudioOutputData> audioOutputData;
    std::unique_ptr<TarvexVideoWindowInfo> videoWindowInfo;
    std::string ejectDevice;
    Dispatcher dispatcher;             // guarded by titleLock
    ReadErrorHandler readErrorHandler; // GUI thread
    int pendingStart = -1;             // ms StartAtTime still has to seek to; -1 none
    // Counts opens, so that a finished event handled late never acts on a
    // medium opened after it.
    std::atomic<unsigned> openCount{0};
    // The openCount of the medium whose reader last told a read error, set on
    // the listener thread; never one that counts an open.
    static constexpr unsigned kNoFailedRead = ~0u;
    std::atomic<unsigned> readFailedIn{kNoFailedRead};
};
