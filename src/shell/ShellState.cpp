/*
 * Defines the main screen's shared globals; the screen starts idle and nothing is marked playing.
 */
#include "shell/ShellState.h"

int ScreenMode = 0;
int LastMenuChoice = 1;
bool ConnectedAtStart = false;
bool MusicPlaying = false;
bool RadioPlaying = false;
bool PhotosOverMusic = false;
QString LastBackgroundFolder;
TVolumeLevel VolumeLevel;
QString NowPlaying;
int CurrentTrack = 0;
int LastTrack = 0;
int BackgroundCount = 0;
