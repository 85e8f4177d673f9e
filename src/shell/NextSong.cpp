// Songs without a gap: the next row of the play list is opened and its tag
// read while the current song plays its last seconds, and the music output
// writes it right behind the last sample of the current one. The screen
// changes (row, now-playing text, cover, background) wait until the device
// plays the new song's first sample.
#include "shell/MainScreen.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WMIn.h"
#include "audio/engine/WaveIn.h"
#include "base/ServerAddress.h"
#include "dialogs/RepeatModeState.h"
#include "settings/Settings.h"
#include "shell/ShellState.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcNextSong, "kivora.music", QtWarningMsg)

bool OpensAsAudio(audio::TAuFileIn& in)
{
    try {
        in.SampleRate();
        return in.Playable;
    } catch (const std::exception& e) {
        qCInfo(lcNextSong) << "cannot open" << in.FileName() << e.what();
        return false;
    }
}

} // namespace

void TfrmKivora::BuildNextSongInputs()
{
    NextMP3In = std::make_unique<audio::TMP3In>();
    NextWaveIn = std::make_unique<audio::TWaveIn>();
    NextWMIn = std::make_unique<audio::TWMIn>();
    // The same settings as the inputs they stand in for.
    for (audio::TWMIn* in : { static_cast<audio::TWMIn*>(NextMP3In.get()), NextWMIn.get() }) {
        in->Loop = false;
        in->EndSample = -1;
        in->SetHighPrecision(MP3In1->HighPrecision());
        in->SetOutputChannels(MP3In1->OutputChannels());
    }
    NextWaveIn->Loop = false;
    NextWaveIn->EndSample = -1;
    DXAudioOut1->OnNeedNext = [this](audio::TComponent*) { PrepareNextSong(); };
    DXAudioOut1->OnNextStarted = [this](audio::TComponent*) { NextSongHeard(); };
}

void TfrmKivora::ForgetNextSong()
{
    ++songSwitches_;
    nextSong_ = {};
}

void TfrmKivora::PrepareNextSong()
{
    if (ListView1.Count() == 0 || nextSong_.Row >= 0 || !DXAudioOut1->Playing)
        return;
    const int row = music::StepTrack(CurrentTrack, LastTrack, RepeatMode, 1);
    if (row < 0 || row >= ListView1.Count())
        return;
    const TPlayListRow& song = ListView1.Row(row);
    // A media server's song reads through a stream of its own, opened with
    // the song: it takes the usual switch, before it and after it.
    if (base::IsServerAddress(song.Path)
        || (CurrentTrack >= 0 && CurrentTrack < ListView1.Count() && base::IsServerAddress(ListView1.Row(CurrentTrack).Path)))
        return;
    const music::TrackInput kind = music::InputFor(song.Ext);
    audio::TAuFileIn* in = nullptr;
    switch (kind) {
    case music::TrackInput::None: return;
    case music::TrackInput::Mp3: in = NextMP3In.get(); break;
    case music::TrackInput::Wave: in = NextWaveIn.get(); break;
    case music::TrackInput::WindowsMedia:
    case music::TrackInput::Ffmpeg: in = NextWMIn.get(); break;
    }
    // Still in a read cycle: the song before was so short that the one
    // before it has not been heard to its end yet.
    if (in == DXAudioOut1->Input() || in->Reading)
        return;
    in->SetFileName(song.Path);
    // A row that cannot be played is left to the usual switch at the end,
    // which skips it.
    if (!OpensAsAudio(*in))
        return;
    QString text = song.Name;
    if (kind != music::TrackInput::Wave) {
        const audio::TId3v2Tags& tags = static_cast<audio::TWMIn*>(in)->Id3v2Tags();
        text = music::NowPlayingText(tags.Title(), tags.Artist(), song.Name);
    }
    if (!DXAudioOut1->QueueNext(in)) {
        // Another format: the device is opened again at the usual switch.
        in->CloseFile();
        return;
    }
    nextSong_ = { row, kind, text, songSwitches_ };
}

void TfrmKivora::NextSongHeard()
{
    const NextSongState song = nextSong_;
    if (song.Row < 0 || song.Switch != songSwitches_ || song.Row >= ListView1.Count())
        return;
    nextSong_ = {};
    // The input that plays now takes the place of its kind; the one that
    // ended waits for the song after.
    audio::TAuFileIn* playing = nullptr;
    switch (song.Kind) {
    case music::TrackInput::Mp3:
        MP3In1.swap(NextMP3In);
        playing = MP3In1.get();
        break;
    case music::TrackInput::Wave:
        WaveIn1.swap(NextWaveIn);
        playing = WaveIn1.get();
        break;
    case music::TrackInput::WindowsMedia:
    case music::TrackInput::Ffmpeg:
        WMIn1.swap(NextWMIn);
        playing = WMIn1.get();
        break;
    case music::TrackInput::None: return;
    }
    CurrentTrack = song.Row;
    // A song that follows without a gap is heard from its start.
    musicStartMs_ = 0;
    ++gaplessJoins_;
    NowPlaying = song.NowPlaying;
    ShowSongPictures(song.Kind, *playing, ListView1.Row(song.Row));
    ShowNowPlaying();
    LayoutTransport();
    if (IsOn(Settings.ShowFolderBackground))
        ShowFolderBackgroundImage();
}
