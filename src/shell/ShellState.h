#pragma once
#include <QString>
#include <cstdint>

// The main screen's state that the music, radio, photo and menu code share.

// 0 idle, 1 video, 2 music, 3 photos, 4 radio.
extern int ScreenMode;
extern int LastMenuChoice;
extern bool ConnectedAtStart;
extern bool MusicPlaying;
extern bool RadioPlaying;
extern bool PhotosOverMusic;
// Folder of the picture last chosen as background, with its trailing separator.
extern QString LastBackgroundFolder;

struct TVolumeLevel {
    std::uint8_t Left = 0;
    std::uint8_t Right = 0;
};
extern TVolumeLevel VolumeLevel;

extern QString NowPlaying;
extern int CurrentTrack;
extern int LastTrack;
extern int BackgroundCount;
