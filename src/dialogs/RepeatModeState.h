#pragma once

// The live music repeat mode: 1 this song, 2 all in order, 3 all shuffled.
// Shared by the music player and the repeat-mode overlay, which advances it.
extern int RepeatMode;
