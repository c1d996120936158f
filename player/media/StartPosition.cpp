/*
 * Picks where playback of a newly opened medium begins. A stored place is reopened through the
 * starter: title and seek style are set before the open, channels and time after it. Otherwise a
 * plain Play runs and the first-title length check begins.
 */
#include "media/StartPosition.h"

#include "media/PlaybackStarter.h"
#include "media/ShortFirstTitleCheck.h"

bool StartAtStoredPlace(PlaybackStarter &target, const BookmarkRecord &place)
{
    int title = place.TitleNumber;
    int chapter = place.ChapterNumber;
    if (!target.HasTitleChapter(title, chapter))
        title = chapter = 0;
    target.SetCurrentTitle(title, chapter);
    target.SetSeekStyle(place.SeekMode);
    const int start = place.StartTime < 0 ? 0 : place.StartTime;
    if (!target.OpenMedia(title, chapter))
        return false;
    target.SetSubtitleStream(place.SPUChannel);
    target.SetAudioStream(place.AudioChannel);
    target.StartAtTime(start);
    return true;
}

bool StartPlaybackAtChosenPosition(PlaybackStarter &target, ShortFirstTitleCheck &titleMenu,
                                   int startFrom, const BookmarkRecord &lastLocation,
                                   const BookmarkRecord *lastSelected, bool isFile)
{
    BookmarkRecord rec = lastLocation;
    // With the bookmark choice but no bookmark started, the last location is used instead.
    if (startFrom == kStartFromLastBookmark && lastSelected)
        rec = *lastSelected;

    // -1 in either field marks a record with no stored place, yet a file is still reopened at its
    // record.
    const bool stored = rec.TitleNumber != -1 && rec.ChapterNumber != -1;
    if ((startFrom == kStartFromLastPosition || startFrom == kStartFromLastBookmark) &&
        (stored || isFile))
        return StartAtStoredPlace(target, rec);

    target.Play();
    titleMenu.Begin(target);
    return true;
}
