// Commands whose screens and players arrive later: the menu rows and keys
// that lead here do nothing until then. Each is the one place to wire.
#include "shell/MainScreen.h"

void TfrmKivora::StartMusic() {}              // the music player
void TfrmKivora::WeatherAndNewsCommand() {}   // the weather-and-news screen

void TfrmKivora::PauseOrResumeMusic() {}      // the music player, with the play/pause overlay
void TfrmKivora::PlayPreviousTrack() {}       // the music player
void TfrmKivora::PlayNextTrack() {}           // the music player
void TfrmKivora::ShowVolumeOverlay() {}       // the music player's volume overlay
void TfrmKivora::ShowRepeatModeOverlay() {}   // the music player's repeat-mode overlay
