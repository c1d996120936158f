/*
 * Registers the DVD component's settings in the engine's registry and sends each change on to the
 * owning class. registerAll passes the class as every callback's data pointer, so each on* handler
 * only casts it back and calls the matching class setter. unregisterAll removes callbacks by that
 * same pointer. applyAll looks up the keys listed in kApplied and calls their handlers directly,
 * as though each value had just changed.
 */
#include "DvdSettings.h"

#include "DvdUnitClass.h"
#include "engine/Tarvex.h"

namespace DvdSettings {

namespace {

const char *const kPath = "DVDPath";
const char *const kRegion = "DVDRegion";
const char *const kLanguage = "DVDSprak";
const char *const kCache = "DVDCache";
const char *const kSeekStyle = "DVDSeekStyle";
const char *const kChapterOnly = "DVDChapterOnly";

char kRandom1[] = "Random 1", kRandom2[] = "Random 2", kRandom3[] = "Random 3";
char kRandom4[] = "Random 4", kRandom5[] = "Random 5";
char kRandom6[] = "Random 6", kRandom7[] = "Random 7";
// Each choice list ends in a null pointer, which marks its end for the enum registrations; the
// labels are non-const arrays because the lists hold plain char pointers.
char *skipChoices[] = {kRandom1, kRandom2, kRandom3, nullptr};
char *seekChoices[] = {kRandom4, kRandom5, nullptr};
char *chapterChoices[] = {kRandom6, kRandom7, nullptr};

// Every callback here was registered with the class as its data, so this cast matches what
// registerAll passed.
DvdUnitClass *owner(void *data)
{
    return static_cast<DvdUnitClass *>(data);
}

void onPath(void *data, TarvexSettingEntry *entry)
{
    owner(data)->setDiscPathDefault(entry->str_value);
}

void onRegion(void *data, TarvexSettingEntry *entry)
{
    owner(data)->setRegion(entry->num_value);
}

void onLanguage(void *data, TarvexSettingEntry *entry)
{
    owner(data)->setLanguage(entry->str_value);
}

void onCache(void *data, TarvexSettingEntry *entry)
{
    owner(data)->setCache(entry->num_value);
}

void onSeekStyle(void *data, TarvexSettingEntry *entry)
{
    owner(data)->setSeekStyle(entry->num_value);
}

void onChapterOnly(void *data, TarvexSettingEntry *entry)
{
    owner(data)->setChapterOnly(entry->num_value);
}

struct Applied {
    const char *key;
    TarvexSettingChangedCallback callback;
};

// The keys whose callbacks Open runs again, in their order.
const Applied kApplied[] = {
    {kRegion, onRegion},       {kLanguage, onLanguage},       {kCache, onCache},
    {kSeekStyle, onSeekStyle}, {kChapterOnly, onChapterOnly},
};

} // namespace

const char *registerAll(TarvexSettings *s, DvdUnitClass *cls)
{
    // A drive on this platform is a device node.
    const char *path = s->register_filename(s, kPath, "/dev/dvd", XINE_CONFIG_STRING_IS_DEVICE_NAME,
                                            "", "", 10, onPath, cls);
    // Region 1 is the default; the class turns it into a navigator region mask.
    s->register_num(s, kRegion, 1, "", "", 0, onRegion, cls);
    s->register_string(s, kLanguage, "en", "", "", 0, onLanguage, cls);
    s->register_bool(s, kCache, 1, "", "", 10, onCache, cls);
    // No callback is registered: DvdUnitClass::skipStyle reads this value from the registry at
    // each skip, so a change needs no forwarding.
    s->register_enum(s, kSkipStyle, 0, skipChoices, "", "", 20, nullptr, nullptr);
    s->register_enum(s, kSeekStyle, 0, seekChoices, "", "", 20, onSeekStyle, cls);
    s->register_enum(s, kChapterOnly, 0, chapterChoices, "", "", 20, onChapterOnly, cls);
    return path;
}

void unregisterAll(TarvexSettings *s, DvdUnitClass *cls)
{
    // Without an unregister slot in the registry, nothing is removed.
    if (!s->unregister_callbacks)
        return;
    // DVDSkipStyle is not listed because it registered no callback.
    for (const char *key : {kPath, kRegion, kLanguage, kCache, kSeekStyle, kChapterOnly})
        s->unregister_callbacks(s, key, nullptr, cls, 0);
}

void applyAll(TarvexEngine *engine, DvdUnitClass *cls)
{
    // DVDPath is not replayed; the class takes the path from registerAll's answer and from later
    // change callbacks.
    for (const Applied &applied : kApplied) {
        TarvexSettingEntry entry;
        // A key the registry cannot find is skipped, and its handler is not called.
        if (TarvexSettingsFind(engine, applied.key, &entry))
            applied.callback(cls, &entry);
    }
}

} // namespace DvdSettings
