/*
 * Turns the DVD reader's browse list into titles and chapters, the engine's channel languages into
 * track menu items, and bookmark names into menu labels. Titles are filled in entry order, so a
 * chapter can join only a title listed before it. Track items keep their channel lists, which
 * CheckedTrackItem searches to find the item to tick.
 */
#include "mainwindow/DiscMenuRules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

namespace {

// A whole decimal int, or -1.
int parseNumber(const std::string &text)
{
    // Only digits pass, so signs and spaces that strtol would accept are refused.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // strtol sets errno on overflow, and a long may be wider than an int, hence both checks.
    return errno || value > INT_MAX ? -1 : static_cast<int>(value);
}

} // namespace

TitleList ParseTitleList(const std::vector<std::string> &entries)
{
    TitleList titles;
    // Index 1 on: entry 0 is the whole disc.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const std::string &mrl = entries[i];
        if (mrl.empty())
            continue;
        const std::size_t dot = mrl.find('.');
        if (dot == std::string::npos) {
            // The entry becomes element 0 of a new title.
            titles.push_back({mrl});
            continue;
        }
        const std::size_t slash = mrl.find('/');
        if (slash == std::string::npos || slash > dot)
            continue;
        // For "dvd:/3.2" the slash is at 4 and the dot at 6, so "3" names title 3, element 2 of
        // the list.
        const int number = parseNumber(mrl.substr(slash + 1, dot - slash - 1));
        // A chapter of a title not yet listed, or numbered 0, is dropped.
        if (number < 1 || number > static_cast<int>(titles.size()))
            continue;
        titles[number - 1].push_back(mrl);
    }
    return titles;
}

bool TitleListHas(const TitleList &titles, int title, int chapter)
{
    return title >= 0 && title < static_cast<int>(titles.size()) && chapter >= 0 &&
           chapter < static_cast<int>(titles[title].size());
}

std::vector<TrackItem> BuildTrackItems(const std::vector<const wchar_t *> &names,
                                       bool oneItemPerLanguage, int maxItems)
{
    std::vector<TrackItem> items;
    for (int c = 0; c < static_cast<int>(names.size()); ++c) {
        const wchar_t *name = names[c];
        if (!name)
            continue;
        // "Off" is added only once some channel answers, so a disc without channels gets no items.
        if (items.empty())
            items.push_back({L"Off", {kChannelOff}});
        if (oneItemPerLanguage && std::wcscmp(name, L"Unknown") != 0) {
            // The search starts after "Off", so a channel named "Off" does not join it.
            const auto same = std::find_if(items.begin() + 1, items.end(),
                                           [name](const TrackItem &i) { return i.label == name; });
            if (same != items.end()) {
                same->channels.push_back(c);
                continue;
            }
        }
        // The limit counts "Off" and only stops new items; channels of an already listed language
        // still join their item.
        if (static_cast<int>(items.size()) >= maxItems)
            continue;
        items.push_back({name, {c}});
    }
    return items;
}

int CheckedTrackItem(const std::vector<TrackItem> &items, int channel)
{
    // Automatic matches nothing; -2 finds "Off", whose channel list holds kChannelOff.
    if (channel == -1)
        return -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::vector<int> &c = items[i].channels;
        if (std::find(c.begin(), c.end(), channel) != c.end())
            return static_cast<int>(i);
    }
    return -1;
}

std::string MenuLabelOfName(const std::string &name)
{
    std::string label;
    for (const char c : name) {
        if (c == '&')
            label += "&&";
        else if (c == '\t' || c == '\n' || c == '\r')
            label += ' ';
        else
            label += c;
    }
    // The toolkit refuses an empty label.
    return label.empty() ? " " : label;
}
