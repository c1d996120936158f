/*
 * Loads and saves the player's preferences as an XML document, with one child element of the root
 * per setting. Each value sits in an attribute named for its type ("int", "double" or "string");
 * the equaliser's values are attributes on one element, and window places are x/y/w/h attributes.
 * Load reads through LoadXmlFile and records m_writable. On success it applies each setting that
 * is present and readable, clamping or rejecting out-of-range values; absent ones keep the
 * caller's values. Save writes the same names back from the window settings and the controller's
 * fields, and only while m_writable is set.
 */
#include "settings/PreferencesFile.h"

#include <algorithm>
#include <utility>

#include <tinyxml.h>

#include "data/StringConvert.h"
#include "data/XmlFile.h"
#include "media/MediaController.h"
#include "panel/ControlPanelRules.h"

namespace {

// The root element's name: Load passes it to LoadXmlFile and Save writes it, so the two stay the
// same.
const char kRootName[] = "QuorvelDVDPlayer";

// What the program can hold. The pitch slider spans two semitones either way;
// the processor takes equaliser gains from 0 to 12; X11 keeps window
// positions and sizes in 16 bits (and a larger x overflows x + w in the
// placement's overlap test).
constexpr double kMaxPitch = 2.0;
constexpr double kMaxGain = 12.0;
constexpr int kMinPosition = -32768;
constexpr int kMaxPosition = 32767;
constexpr int kMaxSize = 32767;
// The bypass engine; type 3 is no longer offered and reads as 2.
constexpr int kMaxPvocType = 4;

// The attribute names on EQSettings, where index i pairs with dEQValue[i]; reading and writing
// share this table.
const char *const kBandNames[7] = {"EQ_1", "EQ_2", "EQ_3", "EQ_4", "EQ_5", "EQ_6", "EQ_7"};

// The root's first child node of that name, when it is an element.
const TiXmlElement *child(const TiXmlElement &root, const char *name)
{
    // Only the first node of the name is looked at; a later one of the same name is ignored.
    const TiXmlNode *node = root.FirstChild(name);
    return node ? node->ToElement() : nullptr;
}

bool readInt(const TiXmlElement &root, const char *name, int *value)
{
    const TiXmlElement *element = child(root, name);
    // An element without a readable "int" attribute counts as missing.
    return element && ReadIntAttribute(*element, "int", value);
}

// A value from 0 to `last`; any other leaves *value alone.
bool readChoice(const TiXmlElement &root, const char *name, int last, int *value)
{
    int read = 0;
    // Example: a LastMediaType of 3 with last 2 is rejected, and the previous value stays.
    if (!readInt(root, name, &read) || read < 0 || read > last)
        return false;
    *value = read;
    return true;
}

bool readBool(const TiXmlElement &root, const char *name, bool *value)
{
    int read = 0;
    if (!readInt(root, name, &read))
        return false;
    *value = read != 0;
    return true;
}

bool readReal(const TiXmlElement &root, const char *name, double low, double high, double *value)
{
    const TiXmlElement *element = child(root, name);
    double read = 0.0;
    if (!element || !ReadDoubleAttribute(*element, "double", &read))
        return false;
    *value = std::clamp(read, low, high);
    return true;
}

void readString(const TiXmlElement &root, const char *name, wxString *value)
{
    const TiXmlElement *element = child(root, name);
    const char *text = element ? element->Attribute("string") : nullptr;
    // An element without a "string" attribute leaves the value unchanged.
    if (text)
        *value = FromStdString(text);
}

void readCoordinate(const TiXmlElement &element, const char *name, int low, int *value)
{
    int read = 0;
    // The value is clamped into [low, 32767]: x -40000 becomes -32768, and a width of -5 becomes
    // 0.
    if (ReadIntAttribute(element, name, &read))
        *value = std::clamp(read, low, kMaxPosition);
}

void readPoint(const TiXmlElement &root, const char *name, WindowPoint *point)
{
    // A missing element leaves the whole point unchanged; a missing attribute leaves only its own
    // coordinate unchanged.
    if (const TiXmlElement *element = child(root, name)) {
        readCoordinate(*element, "x", kMinPosition, &point->x);
        readCoordinate(*element, "y", kMinPosition, &point->y);
    }
}

void readRect(const TiXmlElement &root, const char *name, WindowRect *rect)
{
    if (const TiXmlElement *element = child(root, name)) {
        readCoordinate(*element, "x", kMinPosition, &rect->x);
        readCoordinate(*element, "y", kMinPosition, &rect->y);
        readCoordinate(*element, "w", 0, &rect->w);
        readCoordinate(*element, "h", 0, &rect->h);
    }
}

void readEqualiser(const TiXmlElement &root, MediaController &controller)
{
    const TiXmlElement *element = child(root, "EQSettings");
    if (!element)
        return;
    // Every band is set: one missing or unreadable goes back to 1.0.
    double gains[7] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    // A band read from the file is clamped to 0..12, so 15 gives 12 and -1 gives 0.
    for (int i = 0; i < 7; ++i)
        if (ReadDoubleAttribute(*element, kBandNames[i], &gains[i]))
            gains[i] = std::clamp(gains[i], 0.0, kMaxGain);
    // Once EQSettings exists, all seven bands are always set, while the preamp and the enabled
    // flag are set only when their attributes read.
    controller.SetEQBands(gains);
    double preamp = 0.0;
    if (ReadDoubleAttribute(*element, "EQ_Preamp", &preamp))
        controller.SetEQPreamp(std::clamp(preamp, 0.0, kMaxGain));
    int enabled = 0;
    if (ReadIntAttribute(*element, "EQ_Enabled", &enabled))
        controller.SetEQEnabled(enabled != 0);
}

void applyPlayback(const TiXmlElement &root, MediaController &controller)
{
    int number = 0;
    double real = 0.0;
    if (readInt(root, "SeekMode", &number))
        controller.SetSeekStyle(number);
    // The time stretch is clamped to kRampMinFactor..kRampMaxFactor.
    if (readReal(root, "TimeChange", kRampMinFactor, kRampMaxFactor, &real))
        controller.SetTimeStretch(real, false);
    if (readReal(root, "PitchChange", -kMaxPitch, kMaxPitch, &real))
        controller.SetPitch(real);
    if (readReal(root, "Volume", 0.0, 1.0, &real))
        controller.SetVolume(real);
    if (readChoice(root, "DeinterlaceMode", 2, &number))
        controller.SetDeinterlace(number);
    bool loop = false;
    if (readBool(root, "Loop", &loop))
        controller.loopMode = loop;
    // A stored 3 loads as 2. A value still outside 0..4 after that is ignored, and the current
    // type stays.
    if (readInt(root, "SlowDownType", &number)) {
        if (number == 3)
            number = 2;
        if (number >= 0 && number <= kMaxPvocType)
            controller.SetPvocType(number);
    }
    if (readChoice(root, "SlowDownQuality", 2, &number))
        controller.SetQualityFactor(number);
    readEqualiser(root, controller);
}

void apply(const TiXmlElement &root, MainWindowSettings &window, MediaController &controller)
{
    // Every setting is optional: one that is missing or rejected keeps what window and controller
    // held before Load.
    readString(root, "LastUsedVOBPath", &window.LastUsedVOBPath);
    readString(root, "LastUsedVIDEO_TSPath", &window.LastUsedVIDEO_TSPath);
    readString(root, "LastMediaString", &window.LastMediaString);
    readChoice(root, "LastMediaType", 2, &window.LastMediaType);
    readInt(root, "RewindOnPause", &window.RewindOnPause);
    applyPlayback(root, controller);
    readChoice(root, "StartPlayingDiscsFrom", 2, &window.StartPlayingDiscsFrom);
    readBool(root, "OpenInFullScreenMode", &window.OpenInFullScreenMode);
    readBool(root, "UseLastWindowPos", &window.UseLastWindowPos);
    // Negative numbers name no drive.
    if (readInt(root, "DVDDevice", &window.DVDDevice))
        window.DVDDevice = std::max(window.DVDDevice, 0);
    readPoint(root, "EQWindowPos", &window.EQWindowPos);
    // Rects are clamped per coordinate only and are not checked against any monitor.
    readRect(root, "MainWindowPos", &window.MainWindowPos);
    readRect(root, "ControlWindowPos", &window.ControlWindowPos);
    readRect(root, "LoopWindowPos", &window.LoopWindowPos);
}

void addString(TiXmlElement &root, const char *name, const wxString &value)
{
    TiXmlElement element(name);
    element.SetAttribute("string", ToStdString(value));
    root.InsertEndChild(element);
}

void addInt(TiXmlElement &root, const char *name, int value)
{
    TiXmlElement element(name);
    element.SetAttribute("int", value);
    root.InsertEndChild(element);
}

void addReal(TiXmlElement &root, const char *name, double value)
{
    TiXmlElement element(name);
    // The same "double" attribute name that readReal looks for.
    element.SetDoubleAttribute("double", value);
    root.InsertEndChild(element);
}

void addRect(TiXmlElement &root, const char *name, const WindowRect &rect)
{
    TiXmlElement element(name);
    element.SetAttribute("x", rect.x);
    element.SetAttribute("y", rect.y);
    element.SetAttribute("w", rect.w);
    element.SetAttribute("h", rect.h);
    root.InsertEndChild(element);
}

} // namespace

PreferencesFile::PreferencesFile(std::string path) : m_path(std::move(path)) {}

void PreferencesFile::Load(MainWindowSettings &window, MediaController &controller)
{
    TiXmlDocument document;
    const XmlLoadResult result = LoadXmlFile(m_path, kRootName, document);
    // m_writable is set whatever the load state turned out to be, and Save checks it.
    m_writable = result.writable;
    // Only a loaded document is applied; any other state leaves window and controller untouched.
    if (result.state == XmlFileState::Loaded)
        apply(*document.RootElement(), window, controller);
}

void PreferencesFile::Save(const MainWindowSettings &window, const MediaController &controller)
{
    // When Load found the file not writable, nothing is written and the file stays as it was.
    if (!m_writable)
        return;
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
    TiXmlElement root(kRootName);
    // Lookups go by element name, so Load passes over this comment node.
    root.InsertEndChild(TiXmlComment(" Never edit this file!! "));
    addString(root, "LastUsedVOBPath", window.LastUsedVOBPath);
    addString(root, "LastUsedVIDEO_TSPath", window.LastUsedVIDEO_TSPath);
    addString(root, "LastMediaString", window.LastMediaString);
    addInt(root, "LastMediaType", window.LastMediaType);
    addInt(root, "RewindOnPause", window.RewindOnPause);
    // Booleans are written as 0/1 ints, which readBool reads back through its non-zero rule.
    addInt(root, "SeekMode", controller.SeekMode ? 1 : 0);
    addReal(root, "TimeChange", controller.dTCValue);
    addReal(root, "PitchChange", controller.dPCValue);
    addReal(root, "Volume", controller.volume);
    addInt(root, "DeinterlaceMode", controller.deinterlaceMode);
    addInt(root, "Loop", controller.loopMode ? 1 : 0);
    // The type is written as held; a 3 would load back as 2.
    addInt(root, "SlowDownType", controller.iPvocType);
    addInt(root, "SlowDownQuality", controller.iQualityFactor);
    TiXmlElement equaliser("EQSettings");
    // All seven bands are written every time, so a saved file sets every band on the next load.
    for (int i = 0; i < 7; ++i)
        equaliser.SetDoubleAttribute(kBandNames[i], controller.dEQValue[i]);
    equaliser.SetDoubleAttribute("EQ_Preamp", controller.dEQPreamp);
    equaliser.SetAttribute("EQ_Enabled", controller.iEnableEQ ? 1 : 0);
    root.InsertEndChild(equaliser);
    addInt(root, "StartPlayingDiscsFrom", window.StartPlayingDiscsFrom);
    addInt(root, "OpenInFullScreenMode", window.OpenInFullScreenMode ? 1 : 0);
    addInt(root, "UseLastWindowPos", window.UseLastWindowPos ? 1 : 0);
    addInt(root, "DVDDevice", window.DVDDevice);
    // Only x and y are written, matching what readPoint reads.
    TiXmlElement eqWindow("EQWindowPos");
    eqWindow.SetAttribute("x", window.EQWindowPos.x);
    eqWindow.SetAttribute("y", window.EQWindowPos.y);
    root.InsertEndChild(eqWindow);
    addRect(root, "MainWindowPos", window.MainWindowPos);
    addRect(root, "ControlWindowPos", window.ControlWindowPos);
    addRect(root, "LoopWindowPos", window.LoopWindowPos);
    // The root joins the document once all its children are in place, and SaveXmlFile then writes
    // it to m_path.
    document.InsertEndChild(root);
    SaveXmlFile(document, m_path);
}
