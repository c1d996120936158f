// Preferences files as the player writes them, for the tests of the file and
// of the main window that reads and writes it.
#pragma once

#include <string>

// The file's layout, as the XML library prints it.
inline std::string preferencesFile(const std::string &elements)
{
    // The root element and the fixed warning comment wrap the caller's elements. Each element has
    // to bring its own four spaces of indentation and its closing newline, because the tests
    // compare whole texts. An empty argument gives a root that holds only the comment.
    return "<?xml version=\"1.0\" ?>\n<QuorvelDVDPlayer>\n"
           "    <!-- Never edit this file!! -->\n" +
           elements + "</QuorvelDVDPlayer>\n";
}

// The exact text the window writes after starting with nothing read, element by element and in
// this order, since the comparison is plain string equality. Strings are empty, EQWindowPos is
// -1,-1 and the three rectangles are zero. The window tests mask the rectangles, so only their
// element names and order count there.
inline const std::string kDefaults = preferencesFile(
    "    <LastUsedVOBPath string=\"\" />\n"
    "    <LastUsedVIDEO_TSPath string=\"\" />\n"
    "    <LastMediaString string=\"\" />\n"
    "    <LastMediaType int=\"0\" />\n"
    "    <RewindOnPause int=\"0\" />\n"
    "    <SeekMode int=\"0\" />\n"
    "    <TimeChange double=\"1\" />\n"
    "    <PitchChange double=\"0\" />\n"
    "    <Volume double=\"1\" />\n"
    "    <DeinterlaceMode int=\"0\" />\n"
    "    <Loop int=\"0\" />\n"
    "    <SlowDownType int=\"2\" />\n"
    "    <SlowDownQuality int=\"0\" />\n"
    "    <EQSettings EQ_1=\"1\" EQ_2=\"1\" EQ_3=\"1\" EQ_4=\"1\" EQ_5=\"1\" EQ_6=\"1\" EQ_7=\"1\" "
    "EQ_Preamp=\"1\" EQ_Enabled=\"0\" />\n"
    "    <StartPlayingDiscsFrom int=\"1\" />\n"
    "    <OpenInFullScreenMode int=\"0\" />\n"
    "    <UseLastWindowPos int=\"1\" />\n"
    "    <DVDDevice int=\"0\" />\n"
    "    <EQWindowPos x=\"-1\" y=\"-1\" />\n"
    "    <MainWindowPos x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n"
    "    <ControlWindowPos x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n"
    "    <LoopWindowPos x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n");

// Every value away from its default.
inline const std::string kEverySetting = preferencesFile(
    "    <LastUsedVOBPath string='/films/Caf\xC3\xA9 &amp; co/take &quot;2&quot;.VOB' />\n"
    "    <LastUsedVIDEO_TSPath string=\"/films/Concert/VIDEO_TS\" />\n"
    "    <LastMediaString string=\"dvd://films/Concert/VIDEO_TS\" />\n"
    "    <LastMediaType int=\"1\" />\n"
    "    <RewindOnPause int=\"3000\" />\n"
    "    <SeekMode int=\"1\" />\n"
    "    <TimeChange double=\"1.33333\" />\n"
    "    <PitchChange double=\"-1.5\" />\n"
    "    <Volume double=\"0.5\" />\n"
    "    <DeinterlaceMode int=\"2\" />\n"
    "    <Loop int=\"1\" />\n"
    "    <SlowDownType int=\"1\" />\n"
    "    <SlowDownQuality int=\"2\" />\n"
    "    <EQSettings EQ_1=\"0.5\" EQ_2=\"0.75\" EQ_3=\"1.25\" EQ_4=\"2\" EQ_5=\"3.5\" EQ_6=\"0\" "
    "EQ_7=\"12\" EQ_Preamp=\"2.5\" EQ_Enabled=\"1\" />\n"
    "    <StartPlayingDiscsFrom int=\"2\" />\n"
    "    <OpenInFullScreenMode int=\"1\" />\n"
    "    <UseLastWindowPos int=\"0\" />\n"
    "    <DVDDevice int=\"1\" />\n"
    "    <EQWindowPos x=\"100\" y=\"200\" />\n"
    "    <MainWindowPos x=\"10\" y=\"20\" w=\"800\" h=\"600\" />\n"
    "    <ControlWindowPos x=\"30\" y=\"700\" w=\"665\" h=\"165\" />\n"
    "    <LoopWindowPos x=\"-700\" y=\"710\" w=\"495\" h=\"165\" />\n");
