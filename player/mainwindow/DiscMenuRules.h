// What the disc menus of the main window list: titles and chapters from the
// DVD reader's browse list, track items from the channels the engine reports,
// and the labels of bookmark items. Window-free; the main window builds its
// menus from these answers.
#pragma once

#include <string>
#include <vector>

// Titles of the open disc in order; each title's MRLs as the reader lists
// them: element 0 the title's own ("dvd:/3", also its chapter 1), then its
// chapters 2, 3, ... ("dvd:/3.2"). Title t (from 0) is the disc's title t + 1.
using TitleList = std::vector<std::vector<std::string>>;

// The title list of a browse list: entry 0 (the whole disc) and empty entries
// are skipped; an entry without "." starts a title, one with "." joins the
// title numbered between its first "/" and the "."; a chapter of a title with
// no list, or with a number that is no int, is dropped.
TitleList ParseTitleList(const std::vector<std::string> &entries);

// Title and chapter (both from 0) exist in the list.
bool TitleListHas(const TitleList &titles, int title, int chapter);

// The menus' id ranges hold this many items; entries beyond are not listed.
constexpr int kMaxTitleItems = 100;
constexpr int kMaxChapterItems = 100;
constexpr int kMaxAngleItems = 100;
constexpr int kMaxAudioItems = 100; // "Off" and 99 channels
constexpr int kMaxSubtitleItems = 100;
constexpr int kMaxBookmarkItems = 1000;
// Channels asked for their language.
constexpr int kAudioChannelCount = 100;
constexpr int kSubtitleChannelCount = 32;
// The channel of the "Off" item.
constexpr int kChannelOff = -2;

// One item of a track menu: its label and the channel it selects. Where one
// item stands for several channels of one language, `channels` lists them
// all, the selected one first.
struct TrackItem {
    std::wstring label;
    std::vector<int> channels;

    int channel() const
    {
        return channels.front();
    }
};

// The items of a track menu from the language names of channels 0, 1, ...
// (null where a channel does not answer): "Off" first when any channel
// answers, then one item per answering channel. With oneItemPerLanguage a
// named language gets one item (its first channel); "Unknown" channels always
// get their own. At most maxItems items, "Off" included.
std::vector<TrackItem> BuildTrackItems(const std::vector<const wchar_t *> &names,
                                       bool oneItemPerLanguage, int maxItems);

// The item to check for the current channel: "Off" for -2, the item that
// stands for a channel c >= 0, -1 for automatic (-1) or a channel without an
// item.
int CheckedTrackItem(const std::vector<TrackItem> &items, int channel);

// A bookmark's name as a menu label (UTF-8): "&" doubled so it is no
// mnemonic, tabs and line breaks as spaces so nothing reads as a shortcut,
// and " " for an empty name, which the toolkit refuses.
std::string MenuLabelOfName(const std::string &name);
