// The colour key: the darkest pure red (from 5 up) that the display shows
// exactly, so the video output can tell its own background from anything
// drawn over it.
#pragma once

// For a display with redBits of red: the first red level from 5 to 254 that
// survives the display's quantisation unchanged; 255 when none does.
int ColourKeyRed(int redBits);
