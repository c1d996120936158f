// Where playback starts after a medium has opened.
#pragma once

#include "bookmarks/BookmarkRecord.h"

class PlaybackStarter;
class ShortFirstTitleCheck;

// StartPlayingDiscsFrom values.
enum StartFrom {
    kStartFromBeginning = 0,
    kStartFromLastPosition = 1,
    kStartFromLastBookmark = 2,
};

// Engine event that calls the DVD title menu.
constexpr int kTitleMenuEvent = 104;

// Opens the pending medium again at a stored place (a bookmark, the last
// location) and plays from its time with its seek style and channels. A title
// and chapter the disc lacks start at title 1, chapter 1, a negative time at
// 0. Answers false when the open failed (nothing plays).
bool StartAtStoredPlace(PlaybackStarter &target, const BookmarkRecord &place);

// Starts playback of the medium just opened (at title 1, chapter 1 for a disc).
// With StartPlayingDiscsFrom 1 or 2 and a stored place (the last location, or
// with 2 the last selected bookmark when there is one) that has a title and a
// chapter, or for a file: the medium is reopened at that place (title 1,
// chapter 1 when the disc lacks it) with its seek style and channels and plays
// from its time. Otherwise it plays from the start, and titleMenu begins its
// check of the first title's length. lastSelected is null when no bookmark
// was started. Answers false when the reopen failed (nothing plays).
bool StartPlaybackAtChosenPosition(PlaybackStarter &target, ShortFirstTitleCheck &titleMenu,
                                   int startFrom, const BookmarkRecord &lastLocation,
                                   const BookmarkRecord *lastSelected, bool isFile);
