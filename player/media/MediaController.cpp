/*
 * Owns the engine, its audio and video output ports, one playback instance with an audio and a
 * video processor wired into it, and the event queue whose handler runs on the engine's listener
 * thread. The constructor runs InitEngine then CreatePlayer; DestroyPlayer and ShutdownEngine undo
 * them in reverse, and Open recreates the instance after CloseAndEject has destroyed it. User
 * settings live in fields that are sent to the processors or instance when these exist, and
 * CreatePlayer sends the audio and deinterlace ones again. The listener passes read errors and end
 * of playback to the GUI thread through the dispatcher, copied under titleLock, and openCount lets
 * it drop work that belongs to an earlier open.
 */
#include "media/MediaController.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <limits.h>
#include <unistd.h>

#include "data/DataFolder.h"
#include "media/DiscKey.h"
#include "media/EngineEventAge.h"
#include "media/LanguageNames.h"
#include "media/MediaEngineListener.h"
#include "media/MediaMrl.h"
#include "media/PlaybackPauseGuard.h"
#include "media/ProcessorHandle.h"
#include "media/VideoPointer.h"
#include "panel/ControlPanelRules.h"
#include "platform/DvdDrives.h"
#include "platform/SystemChecks.h"

// The status and event constants can be compared directly with engine values, for example the raw
// status that GetStatus returns.
static_assert(int{kStatusStopped} == int{TarvexStatusStopped} &&
                  int{kStatusPlaying} == int{TarvexStatusPlaying},
              "status answers are the engine's");
static_assert(int{kEventNextChapter} == int{TarvexEventNext} &&
                  int{kEventPreviousChapter} == int{TarvexEventPrevious},
              "event codes are the engine's");

namespace {

// The controller's own event, posted to its queue after a failed open; no
// reader or engine event has this number.
constexpr int kEventOpenFailed = 0x4C59;

// Component names loaded by InitEngine and CreatePlayer.
const char kVistaVideoOutput[] = "WindowsVistaScaleview";
const char kRegularVideoOutput[] = "WindowsRegularBlitview";
const char kAudioOutput[] = "WindowsAudioOutputNew";
const char kAudioProcessor[] = "QVAudioProcessing";
const char kVideoProcessor[] = "Fieldmend";
// Engine setting written by StoreSeekStyle; 1 selects the chapter-relative style.
const char kSeekStyleSetting[] = "DVDSeekStyle";
// A start that lands this close to the time asked needs no second seek (a
// disc lands on the navigation unit at or before it, half a second apart).
const int kStartTolerance = 1000;

// Exits the process, so the throw in Fatal is reached only when a replacement handler returns.
void defaultFatalError(const char *text)
{
    std::fprintf(stderr, "Error: %s\n", text);
    std::exit(1);
}

// Process-wide: one handler for every controller.
MediaController::FatalErrorHandler fatalErrorHandler = defaultFatalError;

// The Components folder beside the executable.
std::string componentFolder()
{
    const std::string folder = ExeRelativePath("");
    return (folder.empty() ? std::string("./") : folder) + "Components";
}

// Wires a processor's first input to an output point of the instance.
bool wire(const std::unique_ptr<ProcessorHandle> &handle, TarvexProcessorOutput *output)
{
    // Only the processor's first named input is connected; any missing piece gives false, which
    // CreatePlayer turns into Fatal.
    const char *const *names = TarvexGetInputNameForProcessor(handle->processor());
    if (!names || !names[0] || !output)
        return false;
    TarvexProcessorInput *input = TarvexProcessorGetInput(handle->processor(), names[0]);
    if (!input)
        return false;
    TarvexConnectProcessor(output, input);
    return true;
}

} // namespace

// The window records are filled before InitEngine because TarvexVideoOpen and TarvexAudioOpen
// receive them.
MediaController::MediaController(const VideoSurface &surface)
    : audioOutputData(std::make_unique<TarvexAudioOutputData>()),
      videoWindowInfo(std::make_unique<TarvexVideoWindowInfo>())
{
    audioOutputData->window = surface.window;
    videoWindowInfo->audioOffset = &audioOffset;
    videoWindowInfo->window = surface.window;
    videoWindowInfo->module = nullptr;
    videoWindowInfo->fullScreen = 0;
    videoWindowInfo->background = surface.background;
    videoWindowInfo->colourKey = surface.colourKey;
    try {
        InitEngine();
        CreatePlayer();
    } catch (...) {
        // A fatal error whose handler returned: no destructor runs for us.
        ShutdownEngine();
        throw;
    }
}

MediaController::~MediaController()
{
    ShutdownEngine();
}

void MediaController::SetFatalErrorHandler(FatalErrorHandler handler)
{
    // A null handler restores the default.
    fatalErrorHandler = handler ? handler : defaultFatalError;
}

void MediaController::SetMainThreadDispatcher(Dispatcher job)
{
    // Guarded by titleLock because the listener thread copies the dispatcher.
    std::lock_guard<std::mutex> lock(titleLock);
    dispatcher = std::move(job);
}

void MediaController::SetReadErrorHandler(ReadErrorHandler handler)
{
    readErrorHandler = std::move(handler);
}

// The dispatcher is copied under the lock and called outside it; with none set the error is
// dropped. The text is captured by value so it outlives this call.
void MediaController::TellReadError(int message, std::string text)
{
    Dispatcher job;
    {
        std::lock_guard<std::mutex> lock(titleLock);
        job = dispatcher;
    }
    if (job)
        job([this, message, text]() {
            if (readErrorHandler)
                readErrorHandler(message, text);
        });
}

void MediaController::Fatal(const char *text)
{
    // Never returns normally: the handler either exits or the throw unwinds the caller.
    fatalErrorHandler(text);
    throw std::runtime_error(text); // only when the handler returned
}

void MediaController::InitEngine()
{
    // Processors are released before a new engine is created; mediaPath is emptied so GetTitleText
    // shows nothing stale.
    audioProcessor.reset();
    videoProcessor.reset();
    std::memset(mediaPath, 0, sizeof mediaPath);
    // The component folder is set in the environment before TarvexCreate and TarvexInitialize run.
    setenv(TARVEX_COMPONENT_FOLDER_VARIABLE, componentFolder().c_str(), 1);

    engine = TarvexCreate();
    TarvexInitialize(engine);

    // On Vista or later the scaled output is tried first and the regular one is the fallback;
    // earlier systems get only the regular one.
    const char *id = IsVistaOrLater() ? kVistaVideoOutput : kRegularVideoOutput;
    videoPort = TarvexVideoOpen(engine, id, TarvexWindowKindDirectX, videoWindowInfo.get());
    if (!videoPort && IsVistaOrLater())
        videoPort = TarvexVideoOpen(engine, kRegularVideoOutput, TarvexWindowKindDirectX,
                                    videoWindowInfo.get());
    if (!videoPort)
        Fatal("Could not load video out component.\nApplication must quit.");

    audioOutputData->reserved = 0;
    audioPort = TarvexAudioOpen(engine, kAudioOutput, audioOutputData.get());
    if (!audioPort)
        Fatal("Could not load audio out component.\nApplication must quit.");
}

void MediaController::CreatePlayer()
{
    instance = TarvexCreateInstance(engine, audioPort, videoPort);

    if (audioPort) {
        // A ProcessorHandle constructor that throws runtime_error leaves the pointer empty, and
        // the check below turns that into Fatal.
        try {
            audioProcessor = std::make_unique<ProcessorHandle>(kAudioProcessor, engine, videoPort,
                                                               audioPort, audioOutputData.get());
        } catch (const std::runtime_error &) {
            audioProcessor.reset();
        }
        if (!audioProcessor)
            Fatal("Could not load DSP processing component.\nApplication must quit.");
        // Stored fields are sent, so a player rebuilt after CloseAndEject keeps the user's
        // stretch, pitch, quality and EQ.
        audioProcessor->SetIntParameter(1, "iEnableProcessing");
        audioProcessor->SetDoubleParameter(dTCValue, "dTCValue");
        audioProcessor->SetDoubleParameter(dPCValue, "dPCValue");
        audioProcessor->SetIntParameter(iPvocType, "iPvocType");
        audioProcessor->SetIntParameter(iQualityFactor, "iQualityFactor");
        audioProcessor->SetIntParameter(iEnableEQ ? 1 : 0, "iEnableEQ");
        // Both calls need audioProcessor, which exists from here on.
        SetEQPreamp(dEQPreamp);
        SetEQBands(dEQValue);
        if (!wire(audioProcessor, TarvexGetSoundInstance(instance)))
            Fatal("Could not load DSP processing component.\nApplication must quit.");
    }

    TarvexSetValueForKey(instance, TarvexKeyPrebuffer, 0);

    if (videoPort) {
        try {
            videoProcessor = std::make_unique<ProcessorHandle>(kVideoProcessor, engine, videoPort,
                                                               audioPort, nullptr);
        } catch (const std::runtime_error &) {
            videoProcessor.reset();
        }
        if (!videoProcessor)
            Fatal("Could not load the process video component.\nApplication must quit.");
        // Sends the stored mode's parameters while the instance exists but is not playing.
        SetDeinterlace(deinterlaceMode);
        videoProcessor->SetIntParameter(0, "pd");
        videoProcessor->SetIntParameter(1, "frm");
        videoProcessor->SetIntParameter(0, "cf");
        videoProcessor->SetIntParameter(0, "pff");
        videoProcessor->SetIntParameter(0, "NoImgConv");
        videoProcessor->SetIntParameter(0, "reduceFrameRate");
        if (!wire(videoProcessor, TarvexGetImageInstance(instance)))
            Fatal("Could not load the process video component.\nApplication must quit.");
    }

    // The handler gets this as its user pointer, so DestroyPlayer removes the queue before the
    // controller goes away.
    eventQueue = TarvexCreateEventQueue(instance);
    TarvexCreateEventHandler(eventQueue, &MediaEngineListener::OnEngineEvent, this);

    // Channels start at -1 here; Open then sets the stored audioChannel and subtitleChannel.
    TarvexSetValueForKey(instance, TarvexKeyAudioChannel, -1);
    TarvexSetValueForKey(instance, TarvexKeySubpictureChannel, -1);
}

void MediaController::DestroyPlayer()
{
    if (isOpen) {
        Close();
        isOpen = false;
    }
    if (instance) {
        // The queue goes first, which also ends the listener thread.
        if (eventQueue)
            TarvexDestroyEventQueue(eventQueue);
        eventQueue = nullptr;
        // Destroying the instance rewires its sources to the outputs, which
        // releases the processors so that they can be disposed of.
        TarvexDestroyInstance(instance);
        instance = nullptr;
    }
    audioProcessor.reset();
    videoProcessor.reset();
}

void MediaController::ShutdownEngine()
{
    // engine is null after a finished shutdown, so a second call does nothing.
    if (!engine)
        return;
    if (isOpen)
        Close();
    DestroyPlayer();
    // Ports are closed only after DestroyPlayer has destroyed the instance that uses them.
    if (audioPort)
        TarvexAudioClose(engine, audioPort);
    audioPort = nullptr;
    if (videoPort)
        TarvexVideoClose(engine, videoPort);
    videoPort = nullptr;
    TarvexDestroy(engine);
    engine = nullptr;
}

bool MediaController::IsPlaying() const
{
    // With no instance both IsPlaying and IsStopped answer false.
    return instance && TarvexStatus(instance) == TarvexStatusPlaying;
}

bool MediaController::IsStopped() const
{
    return instance && TarvexStatus(instance) == TarvexStatusStopped;
}

void MediaController::StopPlayback()
{
    if (instance)
        TarvexStopPlayback(instance);
}

bool MediaController::GetPosition(int *ms) const
{
    // *ms is left untouched when there is no answer.
    int value = 0;
    if (!instance || !TarvexGetPosition(instance, &value))
        return false;
    *ms = value;
    return true;
}

bool MediaController::GetDuration(int *ms) const
{
    int value = 0;
    if (!instance || !TarvexGetDuration(instance, &value))
        return false;
    *ms = value;
    return true;
}

int MediaController::CurrentTitle() const
{
    // The engine numbers titles from 1; this returns 0-based, and -1 with no instance.
    return instance ? static_cast<int>(TarvexPGetInfo(instance, TarvexInfoTitleNumber)) - 1 : -1;
}

int MediaController::CurrentChapter() const
{
    return instance ? static_cast<int>(TarvexPGetInfo(instance, TarvexInfoChapterNumber)) - 1 : -1;
}

unsigned MediaController::AngleCount() const
{
    return instance ? TarvexPGetInfo(instance, TarvexInfoAngleCount) : 0;
}

void MediaController::SelectAngle(int target)
{
    if (!instance)
        return;
    const int current = static_cast<int>(TarvexPGetInfo(instance, TarvexInfoAngleNumber)) - 1;
    // Moves by single steps: from angle 0 to angle 2 posts two next-angle events; equal angles
    // post none.
    const int type = target > current ? kEventNextAngle : kEventPreviousAngle;
    for (int steps = std::abs(target - current); steps > 0; --steps)
        PostEngineEvent(type);
}

std::vector<std::string> MediaController::ReadTitleMrls()
{
    std::vector<std::string> entries;
    if (!isDvd)
        return entries;
    int count = 0;
    TarvexMrl **list = TarvexGetTitles(engine, "DVD", nullptr, &count);
    if (!list || !list[0])
        return entries;
    // The list ends at a null entry; a null mrl becomes "" so there is still one entry per title.
    for (TarvexMrl **entry = list; *entry; ++entry)
        entries.push_back((*entry)->mrl ? (*entry)->mrl : "");
    return entries;
}

int MediaController::CurrentPosition() const
{
    // 0 when the position is unknown.
    int ms = 0;
    if (!GetPosition(&ms))
        ms = 0;
    return ms;
}

void MediaController::StoreSeekStyle(bool chapterRelative)
{
    TarvexSettingEntry entry{};
    // Does nothing without an engine or when the setting is not found.
    if (engine && TarvexSettingsFind(engine, kSeekStyleSetting, &entry)) {
        entry.num_value = chapterRelative ? 1 : 0;
        TarvexSettingsSetValue(engine, &entry);
    }
}

bool MediaController::Open(const char *mrl, bool dvd)
{
    if (isOpen)
        Close();
    // A path longer than kMaxMrlBytes is refused outright.
    if (!mrl || std::strlen(mrl) > kMaxMrlBytes)
        return false; // never cut: a cut path would name another file
    // CloseAndEject destroys the instance; it is rebuilt here.
    if (!instance)
        CreatePlayer();
    // Set to 0 while a stream is open; Close sets it back to 1.
    TarvexSetValueForKey(instance, TarvexKeyEarlyFinishedEvent, 0);
    std::memset(mediaPath, 0, sizeof mediaPath);
    std::memcpy(mediaPath, mrl, std::strlen(mrl));
    isDvd = dvd;
    if (!TarvexOpenInstance(instance, mediaPath)) {
        // Behind the readers' messages in the queue: the listener tells of
        // the failure after them.
        TarvexEvent failed{};
        failed.type = kEventOpenFailed;
        failed.stream = instance;
        failed.data = mediaPath;
        // The length counts the terminating zero.
        failed.data_length = static_cast<int>(std::strlen(mediaPath) + 1);
        TarvexPostEvent(instance, &failed);
        return false;
    }
    isOpen = true;
    // Each successful open gets a new number; events and jobs carry it to tell opens apart.
    ++openCount;
    ejectDevice = DvdDeviceFromMrl(mediaPath);
    TarvexSetValueForKey(instance, TarvexKeyAudioChannel, audioChannel);
    TarvexSetValueForKey(instance, TarvexKeySubpictureChannel, subtitleChannel);
    // Only a DVD gets the stored seek style written.
    if (isDvd)
        StoreSeekStyle(SeekMode);
    // Read from the instance's metadata once the open has succeeded.
    BuildDiscName();
    return true;
}

void MediaController::Close()
{
    if (instance) {
        if (IsPlaying())
            TarvexStopPlayback(instance);
        TarvexSetValueForKey(instance, TarvexKeyEarlyFinishedEvent, 1);
        if (isOpen)
            TarvexCloseInstance(instance);
    }
    isOpen = false;
    // Cancels any second seek FollowStart was waiting to make.
    pendingStart = -1;
    discName.clear();
    {
        std::lock_guard<std::mutex> lock(titleLock);
        titleText.clear();
    }
    loopStart = 0;
}

bool MediaController::Play()
{
    // Answers true even with no instance.
    if (!instance || IsPlaying())
        return true;
    // With SeekMode off, a DVD starts with the chapter-relative style in force, which is switched
    // off again right after the start.
    const bool fromChapter = isDvd && !SeekMode;
    if (fromChapter)
        StoreSeekStyle(true);
    TarvexStartPlayback(instance, 0, 0);
    if (fromChapter)
        StoreSeekStyle(false);
    TarvexSetValueForKey(instance, TarvexKeyResetAfterStart, 0);
    return true;
}

bool MediaController::PlayFromTime(int ms, bool restart)
{
    if (!instance)
        return false;
    // A restart stops first and sends stretch and pitch again before starting.
    if (restart) {
        if (IsPlaying())
            TarvexStopPlayback(instance);
        if (audioProcessor) {
            audioProcessor->SetDoubleParameter(dTCValue, "dTCValue");
            audioProcessor->SetDoubleParameter(dPCValue, "dPCValue");
        }
    }
    const bool started = TarvexStartPlayback(instance, 0, ms) != 0;
    if (started)
        TarvexSetValueForKey(instance, TarvexKeyResetAfterStart, 0);
    return started;
}

bool MediaController::StartAtTime(int ms)
{
    // Cleared first so an earlier target never survives a new start.
    pendingStart = -1;
    const bool started = PlayFromTime(ms, true);
    int at = 0;
    const bool known = instance && TarvexGetPosition(instance, &at);
    // Example: asking for 60000 ms and landing at 59200 is within 1000 ms, so nothing is kept;
    // landing at 58500 keeps 60000 for FollowStart.
    if (started && ms > 0 && (!known || std::abs(at - ms) > kStartTolerance))
        pendingStart = ms;
    return started;
}

void MediaController::FollowStart()
{
    // Does nothing until there is a target, playback runs and the position is above zero; then it
    // seeks at most once.
    if (pendingStart < 0 || !IsPlaying())
        return;
    // A picture past the start shows that blocks have been read; the first
    // picture alone may come from navigation packs, before any.
    int at = 0;
    if (!TarvexGetPosition(instance, &at) || at <= 0)
        return;
    const int ms = pendingStart;
    pendingStart = -1;
    // Seeks without a restart, so the stretch and pitch values are not sent again.
    if (std::abs(at - ms) > kStartTolerance)
        PlayFromTime(ms, false);
}

void MediaController::CloseAndEject(bool eject)
{
    if (!isOpen)
        return;
    if (IsPlaying())
        TarvexStopPlayback(instance);
    // If the instance does not reach stopped, nothing is destroyed and no eject happens.
    if (TarvexStatus(instance) != TarvexStatusStopped)
        return;
    const std::string device = ejectDevice;
    // The instance is destroyed before ejecting; the next Open rebuilds it.
    DestroyPlayer();
    if (eject && !device.empty())
        EjectDrive(device);
}

int MediaController::GetStatus() const
{
    return instance ? TarvexStatus(instance) : 0;
}

std::string MediaController::GetDiscName() const
{
    return discName;
}

std::string MediaController::GetTitleText()
{
    std::lock_guard<std::mutex> lock(titleLock);
    // Shows the opened path until a title event has set a title.
    return titleText.empty() ? std::string(mediaPath) : titleText;
}

void MediaController::SetTimeStretch(double dTC, bool restart)
{
    dTCValue = dTC;
    if (restart && IsPlaying()) {
        // PlayFromTime with restart sends dTCValue, so the direct send below is skipped.
        PlayFromTime(CurrentPosition(), true); // re-sends the value
        return;
    }
    if (audioProcessor)
        audioProcessor->SetDoubleParameter(dTCValue, "dTCValue");
}

void MediaController::SetPitch(double semitones)
{
    dPCValue = semitones;
    if (audioProcessor)
        audioProcessor->SetDoubleParameter(dPCValue, "dPCValue");
}

void MediaController::SetPvocType(int type)
{
    iPvocType = type;
    if (!audioProcessor)
        return;
    audioProcessor->SetIntParameter(type, "iPvocType");
    if (type == 4) {
        // The bypass engine neither stretches nor shifts.
        dTCValue = 1.0;
        audioProcessor->SetDoubleParameter(dTCValue, "dTCValue");
        dPCValue = 0.0;
        audioProcessor->SetDoubleParameter(dPCValue, "dPCValue");
    }
}

void MediaController::SetQualityFactor(int quality)
{
    iQualityFactor = quality;
    if (audioProcessor)
        audioProcessor->SetIntParameter(quality, "iQualityFactor");
}

void MediaController::SetEQPreamp(double gain)
{
    if (!audioProcessor)
        return;
    // Without an audio processor the gain is not stored either; CreatePlayer calls this with
    // dEQPreamp once the processor exists.
    dEQPreamp = gain;
    audioProcessor->SetDoubleParameter(gain, "dEQPreamp");
}

void MediaController::SetEQBands(const double gains[7])
{
    if (!audioProcessor)
        return;
    // Parameters are named dEQValue1 to dEQValue7 for gains[0] to gains[6].
    for (int i = 1; i <= 7; ++i) {
        dEQValue[i - 1] = gains[i - 1];
        char name[16];
        std::snprintf(name, sizeof name, "dEQValue%d", i);
        audioProcessor->SetDoubleParameter(dEQValue[i - 1], name);
    }
}

void MediaController::SetEQEnabled(bool on)
{
    if (!audioProcessor)
        return;
    iEnableEQ = on;
    audioProcessor->SetIntParameter(on ? 1 : 0, "iEnableEQ");
}

void MediaController::SetVolume(double level)
{
    // Stored even with no instance and sent through EngineVolume with volumeExponent.
    volume = level;
    if (instance)
        TarvexSetValueForKey(instance, TarvexKeyVolume, EngineVolume(level, volumeExponent));
}

void MediaController::SetDeinterlace(int mode)
{
    if (!videoProcessor)
        return;
    // Held for every parameter change below.
    PlaybackPauseGuard pause(this);
    deinterlaceMode = mode;
    // Mode 0 turns processing off; 1 and 2 select type 2 or 4 and turn it on; any other mode is
    // stored but sends nothing.
    switch (mode) {
    case 0:
        videoProcessor->SetIntParameter(0, "active");
        break;
    case 1:
        videoProcessor->SetIntParameter(2, "type");
        videoProcessor->SetIntParameter(1, "active");
        break;
    case 2:
        videoProcessor->SetIntParameter(4, "type");
        videoProcessor->SetIntParameter(1, "active");
        break;
    default:
        break;
    }
}

void MediaController::SetAudioStream(int channel)
{
    const bool wasPlaying = IsPlaying();
    int position = 0;
    // The position is read before stopping, and playback restarts there after the channel changes.
    if (wasPlaying) {
        position = CurrentPosition();
        TarvexStopPlayback(instance);
    }
    audioChannel = channel;
    if (instance)
        TarvexSetValueForKey(instance, TarvexKeyAudioChannel, channel);
    if (wasPlaying)
        PlayFromTime(position, true);
}

void MediaController::SetSubtitleStream(int channel)
{
    subtitleChannel = channel;
    if (instance)
        TarvexSetValueForKey(instance, TarvexKeySubpictureChannel, channel);
}

const wchar_t *MediaController::GetAudioLanguageName(int channel)
{
    char language[36] = {};
    // The engine answers 1 on success; the zeroed 36-byte buffer keeps its text terminated.
    if (!instance || TarvexGetAudioLanguage(instance, channel, language) != 1)
        return nullptr;
    // Only a two-character code is looked up; any other answer gives "Unknown".
    return std::strlen(language) == 2 ? LanguageNameFromCode(language) : L"Unknown";
}

const wchar_t *MediaController::GetSubtitleLanguageName(int channel)
{
    char language[36] = {};
    if (!instance || TarvexGetSubTitleLanguage(instance, channel, language) != 1)
        return nullptr;
    return std::strlen(language) == 2 ? LanguageNameFromCode(language) : L"Unknown";
}

void MediaController::SetSeekStyle(int choice)
{
    // Only choice 1 selects the chapter-relative style.
    SeekMode = choice == 1;
    StoreSeekStyle(SeekMode);
}

void MediaController::SetAudioOffset(int ms)
{
    audioOffset = ms;
    // The engine reads the offset only when told, not from the window record.
    if (instance)
        TarvexApplyAudioOffset(instance);
}

// Posts an event with no data to the instance.
void MediaController::PostEngineEvent(int type)
{
    if (!instance)
        return;
    TarvexEvent event{};
    event.type = type;
    event.stream = instance;
    event.data = nullptr;
    event.data_length = 0;
    TarvexPostEvent(instance, &event);
}

void MediaController::SkipChapter(int type)
{
    if (!instance)
        return;
    // A stream with no read error in the current open just gets the event.
    if (!isDvd || !isOpen || readFailedIn.load() != openCount.load()) {
        PostEngineEvent(type);
        return;
    }
    // Cleared first, so each reported error causes only one stop and restart.
    readFailedIn = kNoFailedRead;
    // What the engine still plays out was read before the damage.
    if (IsPlaying())
        TarvexStopPlayback(instance);
    PostEngineEvent(type);
    // The chapter event is posted between the stop and the start.
    if (TarvexStartPlayback(instance, 0, 0))
        TarvexSetValueForKey(instance, TarvexKeyResetAfterStart, 0);
}

bool MediaController::MapToVideo(int x, int y, VideoPoint *point) const
{
    if (!isOpen || !instance)
        return false;
    // Picture rectangle from the window record, with the engine's video size.
    const TarvexRect picture = ReadPictureRect(*videoWindowInfo);
    const unsigned width = TarvexPGetInfo(instance, TarvexInfoVideoWidth);
    const unsigned height = TarvexPGetInfo(instance, TarvexInfoVideoHeight);
    return MapPointToVideo(x, y, picture, width, height, point);
}

void MediaController::PostPointerEvent(int type, int button, const VideoPoint &point)
{
    ::PostPointerEvent(instance, type, button, point);
}

void MediaController::NotifyVideoWindow(int change)
{
    if (videoPort)
        TarvexSendWindowData(videoPort, TarvexGuiWindowMoved, &change);
}

void MediaController::SetFullScreen(bool fullScreen)
{
    __atomic_store_n(&videoWindowInfo->fullScreen, fullScreen ? 1 : 0, __ATOMIC_RELEASE);
}

void MediaController::RedrawVideo(int x, int y, int width, int height)
{
    if (!videoPort || width <= 0 || height <= 0)
        return;
    // The engine rectangle takes edges, not a size: x 10 and width 100 give right 110.
    TarvexRect area{x, y, x + width, y + height};
    TarvexSendWindowData(videoPort, TarvexGuiExpose, &area);
}

void MediaController::BuildDiscName()
{
    // Either metadata string may be null; BuildDiscKey then uses only the other.
    discName = BuildDiscKey(TarvexPGetMetaDescription(instance, TarvexMetaDiscName),
                            TarvexPGetMetaDescription(instance, TarvexMetaDiscSerial));
}

void MediaController::OnPlaybackFinished(unsigned openedAs)
{
    // On a DVD the end of a stream is the navigator's business.
    if (openedAs != openCount || !isOpen || isDvd)
        return;
    // Loop mode restarts from loopStart, which Close resets to 0.
    if (loopMode)
        PlayFromTime(loopStart, true);
    else
        TarvexStopPlayback(instance);
}

void MediaEngineListener::OnEngineEvent(void *user, const TarvexEvent *event)
{
    MediaController *c = static_cast<MediaController *>(user);
    // Stale events are dropped before any other check.
    if (!EngineEventIsCurrent(static_cast<long long>(std::time(nullptr)),
                              static_cast<long long>(event->tv.tv_sec)))
        return;
    switch (event->type) {
    case TarvexEventPlaybackFinished: {
        // Restarting touches the processor the GUI thread also sets.
        if (event->stream != c->instance)
            break;
        // Sampled on the listener thread; with no dispatcher OnPlaybackFinished runs right here on
        // that thread.
        const unsigned openedAs = c->openCount;
        MediaController::Dispatcher job;
        {
            std::lock_guard<std::mutex> lock(c->titleLock);
            job = c->dispatcher;
        }
        if (job)
            job([c, openedAs]() { c->OnPlaybackFinished(openedAs); });
        else
            c->OnPlaybackFinished(openedAs);
        break;
    }
    case TarvexEventChannelsChanged:
        // Channels and subtitle count are written before the flag is stored below.
        c->subtitleChannel = TarvexGetValueForKey(c->instance, TarvexKeySubpictureChannel);
        c->audioChannel = TarvexGetValueForKey(c->instance, TarvexKeyAudioChannel);
        c->subtitleCount = TarvexPGetInfo(c->instance, TarvexInfoMaxSubpictureChannel);
        // Last: the GUI thread reads the channels once it sees the flag.
        c->channelsChanged.store(true, std::memory_order_release);
        break;
    case TarvexEventMessage: {
        // The readers' messages carry the path (or the navigator's error) as
        // their first text.
        const auto *m = static_cast<const TarvexMessageData *>(event->data);
        if (event->stream != c->instance || !m || event->data_length < int(sizeof *m))
            break;
        const bool told =
            m->type == TarvexMessageFileNotFound || m->type == TarvexMessageReadError ||
            m->type == TarvexMessagePermissionError || m->type == TarvexMessageFileEmpty;
        if (!told)
            break;
        // Marks the current open as damaged, which SkipChapter checks.
        c->readFailedIn = c->openCount.load();
        std::string text;
        // parameters is a byte offset from the start of the message; with data_length 64 and
        // offset 24 at most 40 bytes are read.
        if (m->num_parameters > 0 && m->parameters > 0 && m->parameters < event->data_length) {
            const char *first = reinterpret_cast<const char *>(m) + m->parameters;
            text.assign(first, strnlen(first, static_cast<std::size_t>(event->data_length -
                                                                       m->parameters)));
        }
        c->TellReadError(m->type, text);
        break;
    }
    case kEventOpenFailed:
        // The controller's own event from Open; its data is the path that failed to open.
        if (event->stream == c->instance && event->data && event->data_length > 0) {
            const char *mrl = static_cast<const char *>(event->data);
            c->TellReadError(kReadErrorOpenFailed,
                             std::string(mrl, strnlen(mrl, std::size_t(event->data_length))));
        }
        break;
    case TarvexEventSetTitle:
        if (event->stream == c->instance && event->data) {
            const auto *title = static_cast<const TarvexTitleEventData *>(event->data);
            // strnlen is bounded by the array, so a title with no terminator is still cut at the
            // array's end.
            const std::size_t length = strnlen(title->str, sizeof title->str);
            std::lock_guard<std::mutex> lock(c->titleLock);
            c->titleText.assign(title->str, length);
        }
        break;
    default:
        break;
    }
}
