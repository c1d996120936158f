/*
 * Replaces the media engine's C API with in-memory behaviour for tests. Each call appends to the
 * current Engine's log and reads or writes Engine fields that tests set beforehand or inspect
 * afterwards. Engine, port, instance and event-queue handles are opaque 64-byte blocks. Processors
 * are real Processor objects whose parameter block size and field offsets come from one of two
 * static descriptor tables, picked by whether the id is "QVAudioProcessing". engine() creates the
 * shared Engine lazily and reset() replaces it, so a test that calls reset() first starts from
 * empty state.
 */
#include "FakeTarvex.h"

#include <cstddef>
#include <cstring>

namespace fake {

namespace {

// The one Engine every call reads and writes, created by engine() on first use and replaced by
// reset(); log() dereferences it without creating it, so engine() or reset() must have run first.
Engine *current = nullptr;

// The time-stretch processor's settings, at their offsets.
TarvexParameter audioRows[] = {
    {POST_PARAM_TYPE_BOOL, "iEnableProcessing", 4, 0, nullptr, 0, 1, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dTCValue", 8, 8, nullptr, 0.5, 4.0, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dPCValue", 8, 16, nullptr, -12, 12, 0, ""},
    {POST_PARAM_TYPE_INT, "iPvocType", 4, 24, nullptr, 0, 4, 0, ""},
    {POST_PARAM_TYPE_INT, "iQualityFactor", 4, 28, nullptr, 0, 2, 0, ""},
    {POST_PARAM_TYPE_BOOL, "iEnableEQ", 4, 32, nullptr, 0, 1, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dEQPreamp", 8, 40, nullptr, 0, 12, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dEQValue1", 8, 48, nullptr, 0, 12, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dEQValue2", 8, 56, nullptr, 0, 12, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dEQValue3", 8, 64, nullptr, 0, 12, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dEQValue4", 8, 72, nullptr, 0, 12, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dEQValue5", 8, 80, nullptr, 0, 12, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dEQValue6", 8, 88, nullptr, 0, 12, 0, ""},
    {POST_PARAM_TYPE_DOUBLE, "dEQValue7", 8, 96, nullptr, 0, 12, 0, ""},
    {POST_PARAM_TYPE_INT, "readOnlyProbe", 4, 104, nullptr, 0, 1, 1, ""},
    {POST_PARAM_TYPE_LAST, nullptr, 0, 0, nullptr, 0, 0, 1, nullptr},
};
// The block is 112 bytes: the last row, readOnlyProbe, ends at 104 + 4 = 108, and 112 is the next
// multiple of 8, the size of the double fields.
TarvexParameterDescriptor audioDescriptor = {112, audioRows};

TarvexParameter videoRows[] = {
    {POST_PARAM_TYPE_INT, "type", 4, 0, nullptr, 0, 10, 0, ""},
    {POST_PARAM_TYPE_BOOL, "active", 4, 4, nullptr, 0, 1, 0, ""},
    {POST_PARAM_TYPE_INT, "pd", 4, 8, nullptr, 0, 1, 0, ""},
    {POST_PARAM_TYPE_INT, "frm", 4, 12, nullptr, 0, 2, 0, ""},
    {POST_PARAM_TYPE_BOOL, "reduceFrameRate", 4, 16, nullptr, 0, 1, 0, ""},
    {POST_PARAM_TYPE_BOOL, "pff", 4, 20, nullptr, 0, 1, 0, ""},
    {POST_PARAM_TYPE_BOOL, "cf", 4, 24, nullptr, 0, 1, 0, ""},
    {POST_PARAM_TYPE_BOOL, "NoImgConv", 4, 28, nullptr, 0, 1, 0, ""},
    {POST_PARAM_TYPE_LAST, nullptr, 0, 0, nullptr, 0, 0, 1, nullptr},
};
// Eight 4-byte fields at offsets 0 through 28 fill exactly 32 bytes.
TarvexParameterDescriptor videoDescriptor = {32, videoRows};

TarvexParameterDescriptor *audioDescr()
{
    return &audioDescriptor;
}

TarvexParameterDescriptor *videoDescr()
{
    return &videoDescriptor;
}

// A processor handle is the address of a fake::Processor, so this cast back is valid only for
// handles made by TarvexGetProcessor.
Processor *self(xine_post_t *post)
{
    return reinterpret_cast<Processor *>(post);
}

// Overwrites the whole block with the caller's, sized by the processor's own block as
// TarvexGetProcessor allocated it, and counts the exchange so tests can see how many writes
// reached the processor.
int setParameters(xine_post_t *post, const void *block)
{
    Processor *p = self(post);
    std::memcpy(p->block.data(), block, p->block.size());
    ++p->exchanges;
    return 1;
}

// Hands back a copy of the whole block, so the caller's buffer must be at least the descriptor's
// struct_size.
int getParameters(xine_post_t *post, void *block)
{
    Processor *p = self(post);
    std::memcpy(block, p->block.data(), p->block.size());
    return 1;
}

// Both APIs share the same get and set functions; only the descriptor differs, and the processor's
// id decides which input and therefore which API is handed out.
TarvexParameterApi audioApi = {setParameters, getParameters, audioDescr, nullptr};
TarvexParameterApi videoApi = {setParameters, getParameters, videoDescr, nullptr};
TarvexProcessorInput audioParameters = {"parameters", &audioApi, XINE_POST_DATA_PARAMETERS};
TarvexProcessorInput videoParameters = {"parameters", &videoApi, XINE_POST_DATA_PARAMETERS};
TarvexProcessorInput audioIn = {"audio in", nullptr, XINE_POST_DATA_AUDIO};
TarvexProcessorInput videoIn = {"video", nullptr, XINE_POST_DATA_VIDEO};
// Null-terminated name lists returned by TarvexGetInputNameForProcessor.
const char *const audioInputs[] = {"audio in", "parameters", nullptr};
const char *const videoInputs[] = {"video", "parameters", nullptr};

// Only the name is set; every other field is value-initialized.
TarvexProcessorOutput namedOutput(const char *name)
{
    TarvexProcessorOutput out{};
    out.name = name;
    return out;
}

TarvexProcessorOutput soundOut = namedOutput("audio source");
TarvexProcessorOutput imageOut = namedOutput("video source");

// Every audio-or-video choice in this file rests on this exact id; any other id, the
// deinterlacer's included, gets the video tables.
bool isAudio(const Processor *p)
{
    return p->id == "QVAudioProcessing";
}

// Scans up to the POST_PARAM_TYPE_LAST terminator and returns nullptr for an unknown name.
const TarvexParameter *row(const Processor *p, const char *name)
{
    for (const TarvexParameter *r = isAudio(p) ? audioRows : videoRows;
         r->type != POST_PARAM_TYPE_LAST; ++r)
        if (std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

// Opaque handles are 64 raw bytes, giving distinct addresses that are never read through; each
// must be freed with release, whose delete[] on char matches this new[].
template <typename T> T *handle()
{
    return reinterpret_cast<T *>(new char[64]);
}

template <typename T> void release(T *h)
{
    delete[] reinterpret_cast<char *>(h);
}

void log(const std::string &entry)
{
    current->log.push_back(entry);
}

} // namespace

// Copies sizeof(int) bytes from the row's offset, e.g. "active" at offset 4 of the video block;
// BOOL rows are 4 bytes and read the same way, and an unknown name yields 0.
int Processor::intValue(const char *name) const
{
    int v = 0;
    if (const TarvexParameter *r = row(this, name))
        std::memcpy(&v, block.data() + r->offset, sizeof v);
    return v;
}

// Reads 8 bytes at the row's offset, e.g. "dTCValue" at 8 in the audio block; an unknown name
// yields 0.
double Processor::doubleValue(const char *name) const
{
    double v = 0;
    if (const TarvexParameter *r = row(this, name))
        std::memcpy(&v, block.data() + r->offset, sizeof v);
    return v;
}

bool Engine::logged(const std::string &entry) const
{
    for (const std::string &e : log)
        if (e == entry)
            return true;
    return false;
}

// Returns the index of the first entry that begins with prefix, or -1, so tests can compare the
// order of calls such as "Open " against "Start ".
int Engine::indexOf(const std::string &prefix) const
{
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

// Values written to key in write order, duplicates kept.
std::vector<int> Engine::writesOf(int key) const
{
    std::vector<int> values;
    for (const auto &w : keyWrites)
        if (w.first == key)
            values.push_back(w.second);
    return values;
}

Engine &engine()
{
    if (!current)
        current = new Engine;
    return *current;
}

// Deleting the old Engine drops its log, keys and recorded writes before a fresh one takes its
// place.
void reset()
{
    delete current;
    current = new Engine;
}

} // namespace fake

using fake::engine;

TarvexEngine *TarvexCreate()
{
    fake::log("Create");
    return fake::handle<TarvexEngine>();
}

void TarvexInitialize(TarvexEngine *)
{
    fake::log("Initialize");
}

void TarvexDestroy(TarvexEngine *e)
{
    fake::log("Destroy");
    fake::release(e);
}

// An id listed in failingVideoOutputs fails with nullptr after the attempt is logged; otherwise
// the record is kept as the window info that TarvexApplyAudioOffset reads.
TarvexVideoPort *TarvexVideoOpen(TarvexEngine *, const char *id, int, void *record)
{
    fake::log(std::string("VideoOpen ") + id);
    if (engine().failingVideoOutputs.count(id))
        return nullptr;
    engine().window = static_cast<TarvexVideoWindowInfo *>(record);
    return fake::handle<TarvexVideoPort>();
}

TarvexAudioPort *TarvexAudioOpen(TarvexEngine *, const char *id, void *)
{
    fake::log(std::string("AudioOpen ") + id);
    return engine().audioFails ? nullptr : fake::handle<TarvexAudioPort>();
}

// Clearing the kept window stops TarvexApplyAudioOffset from reading a record of a closed port.
void TarvexVideoClose(TarvexEngine *, TarvexVideoPort *port)
{
    fake::log("VideoClose");
    engine().window = nullptr;
    fake::release(port);
}

void TarvexAudioClose(TarvexEngine *, TarvexAudioPort *port)
{
    fake::log("AudioClose");
    fake::release(port);
}

// Each call bumps instancesCreated and replaces engine().instance, so tests can count rebuilds of
// the player.
TarvexInstance *TarvexCreateInstance(TarvexEngine *, TarvexAudioPort *, TarvexVideoPort *)
{
    fake::log("CreateInstance");
    ++engine().instancesCreated;
    engine().instance = fake::handle<TarvexInstance>();
    return engine().instance;
}

// The tracked instance is cleared only when it is the one being destroyed, so destroying an older
// instance leaves a newer one in place.
void TarvexDestroyInstance(TarvexInstance *instance)
{
    fake::log("DestroyInstance");
    if (engine().instance == instance)
        engine().instance = nullptr;
    fake::release(instance);
}

int TarvexOpenInstance(TarvexInstance *, const char *mrl)
{
    fake::log(std::string("Open ") + mrl);
    return engine().openSucceeds ? 1 : 0;
}

void TarvexCloseInstance(TarvexInstance *)
{
    fake::log("Close");
}

// Every attempt's start time is recorded, failed ones too; while failingStarts is above zero each
// call fails and counts it down, e.g. failingStarts = 2 fails two starts and the third sets the
// status to playing.
int TarvexStartPlayback(TarvexInstance *, int, int startMs)
{
    fake::log("Start " + std::to_string(startMs));
    engine().startTimes.push_back(startMs);
    if (engine().failingStarts > 0) {
        --engine().failingStarts;
        return 0;
    }
    engine().status = TarvexStatusPlaying;
    return 1;
}

void TarvexStopPlayback(TarvexInstance *)
{
    fake::log("Stop");
    engine().status = TarvexStatusStopped;
}

int TarvexStatus(TarvexInstance *)
{
    return engine().status;
}

// While positionValid is false the position reads as 0 and the call returns 0.
int TarvexGetPosition(TarvexInstance *, int *ms)
{
    *ms = engine().positionValid ? engine().position : 0;
    return engine().positionValid ? 1 : 0;
}

int TarvexGetDuration(TarvexInstance *, int *ms)
{
    *ms = engine().duration;
    return 1;
}

// keys keeps only the latest value per key, while keyWrites keeps every write in order for
// writesOf.
void TarvexSetValueForKey(TarvexInstance *, int key, int value)
{
    engine().keys[key] = value;
    engine().keyWrites.emplace_back(key, value);
}

// The onKeyRead hook, when set, runs before the lookup, so a test can change keys during the call;
// a key never written reads as 0.
int TarvexGetValueForKey(TarvexInstance *, int key)
{
    if (engine().onKeyRead)
        engine().onKeyRead(key);
    return engine().keys.count(key) ? engine().keys[key] : 0;
}

uint32_t TarvexPGetInfo(TarvexInstance *, int key)
{
    return engine().info.count(key) ? engine().info[key] : 0;
}

const char *TarvexPGetMetaDescription(TarvexInstance *, int key)
{
    auto it = engine().meta.find(key);
    return it == engine().meta.end() ? nullptr : it->second.c_str();
}

namespace {

// A channel without an entry returns 0 and leaves out untouched; otherwise strncpy writes exactly
// 32 bytes, zero-padding shorter names, so out must have room for 32.
int language(const std::map<int, std::string> &table, int channel, char *out)
{
    auto it = table.find(channel);
    if (it == table.end())
        return 0;
    std::strncpy(out, it->second.c_str(), 32);
    return 1;
}

} // namespace

int TarvexGetAudioLanguage(TarvexInstance *, int channel, char *out)
{
    return language(engine().audioLanguages, channel, out);
}

int TarvexGetSubTitleLanguage(TarvexInstance *, int channel, char *out)
{
    return language(engine().subtitleLanguages, channel, out);
}

TarvexMrl **TarvexGetTitles(TarvexEngine *, const char *id, const char *, int *count)
{
    fake::log(std::string("GetTitles ") + id);
    // Rebuilt on every call, as the reader does: the previous answer dies.
    static std::vector<TarvexMrl> entries;
    static std::vector<TarvexMrl *> pointers;
    const std::vector<std::string> &list = engine().browseList;
    entries.assign(list.size(), TarvexMrl{});
    pointers.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each mrl points into the browseList string itself, valid only while browseList is
        // unchanged; an empty string becomes a null mrl.
        entries[i].mrl = list[i].empty() ? nullptr : const_cast<char *>(list[i].c_str());
        pointers.push_back(&entries[i]);
    }
    pointers.push_back(nullptr);
    *count = static_cast<int>(list.size());
    // An empty list gives nullptr with count 0; otherwise the array holds count entries followed
    // by a null pointer.
    return list.empty() ? nullptr : pointers.data();
}

// Records the value behind window->audioOffset at the moment of the call; nothing is recorded
// without a kept window or offset pointer.
void TarvexApplyAudioOffset(TarvexInstance *)
{
    TarvexVideoWindowInfo *window = engine().window;
    if (window && window->audioOffset)
        engine().appliedOffsets.push_back(*window->audioOffset);
}

TarvexEventQueue *TarvexCreateEventQueue(TarvexInstance *)
{
    fake::log("CreateEventQueue");
    return fake::handle<TarvexEventQueue>();
}

void TarvexDestroyEventQueue(TarvexEventQueue *queue)
{
    fake::log("DestroyEventQueue");
    fake::release(queue);
}

void TarvexCreateEventHandler(TarvexEventQueue *, TarvexEventCallback, void *)
{
    fake::log("CreateEventHandler");
}

void TarvexPostEvent(TarvexInstance *, const TarvexEvent *event)
{
    fake::log("Post " + std::to_string(event->type));
    engine().postedEvents.push_back(event->type);
}

// Always reports no event, so any code polling the queue finds it empty.
const TarvexEvent *TarvexGetEvent(TarvexEventQueue *)
{
    return nullptr;
}

void TarvexFreeEvent(const TarvexEvent *) {}

// An id in missingProcessors returns nullptr after being logged; otherwise a zeroed block is sized
// 112 bytes for QVAudioProcessing and 32 for any other id, and a second request for the same id
// overwrites the map entry.
TarvexProcessor *TarvexGetProcessor(TarvexEngine *, const char *id, int, TarvexAudioPort **,
                                    TarvexVideoPort **, void *)
{
    fake::log(std::string("GetProcessor ") + id);
    if (engine().missingProcessors.count(id))
        return nullptr;
    auto *p = new fake::Processor{};
    p->id = id;
    const bool audio = p->id == "QVAudioProcessing";
    p->block.assign(audio ? fake::audioDescriptor.struct_size : fake::videoDescriptor.struct_size,
                    0);
    engine().processors[id] = p;
    return reinterpret_cast<TarvexProcessor *>(p);
}

// Unregisters by id and deletes the Processor, so the handle must not be used afterwards.
void TarvexRemoveProcessor(TarvexEngine *, TarvexProcessor *processor)
{
    auto *p = reinterpret_cast<fake::Processor *>(processor);
    fake::log("RemoveProcessor " + p->id);
    engine().processors.erase(p->id);
    delete p;
}

const char *const *TarvexGetInputNameForProcessor(TarvexProcessor *processor)
{
    auto *p = reinterpret_cast<fake::Processor *>(processor);
    return fake::isAudio(p) ? fake::audioInputs : fake::videoInputs;
}

// Only "parameters" and the matching data input are known; asking an audio processor for "video"
// returns nullptr.
TarvexProcessorInput *TarvexProcessorGetInput(TarvexProcessor *processor, const char *name)
{
    auto *p = reinterpret_cast<fake::Processor *>(processor);
    const bool audio = fake::isAudio(p);
    if (std::strcmp(name, "parameters") == 0)
        return audio ? &fake::audioParameters : &fake::videoParameters;
    if (std::strcmp(name, audio ? "audio in" : "video") == 0)
        return audio ? &fake::audioIn : &fake::videoIn;
    return nullptr;
}

TarvexProcessorOutput *TarvexGetSoundInstance(TarvexInstance *)
{
    return &fake::soundOut;
}

TarvexProcessorOutput *TarvexGetImageInstance(TarvexInstance *)
{
    return &fake::imageOut;
}

int TarvexConnectProcessor(TarvexProcessorOutput *output, TarvexProcessorInput *input)
{
    fake::log(std::string("Connect ") + output->name + " -> " + input->name);
    return 1;
}

// Only DVDSeekStyle is known, and only while seekStyleExists; the entry reports the current
// seekStyle.
int TarvexSettingsFind(TarvexEngine *, const char *key, TarvexSettingEntry *entry)
{
    if (std::strcmp(key, "DVDSeekStyle") != 0 || !engine().seekStyleExists)
        return 0;
    entry->key = "DVDSeekStyle";
    entry->num_value = engine().seekStyle;
    return 1;
}

// Keeps the latest value and also every written value in order.
void TarvexSettingsSetValue(TarvexEngine *, const TarvexSettingEntry *entry)
{
    engine().seekStyle = entry->num_value;
    engine().seekStyleWrites.push_back(entry->num_value);
}

int TarvexSendWindowData(TarvexVideoPort *, int, void *)
{
    return 1;
}
