// Where the music player is in the song open, moving it elsewhere, and the
// song and place kept when the program ends, offered at the next "음악".
#include "shell/MainScreen.h"

#include "audio/engine/AuException.h"
#include "audio/engine/AuFileIn.h"
#include "audio/engine/DXAudioOut.h"
#include "dialogs/touch_TwoOptions.h"
#include "platform/Monitors.h"
#include "settings/ResumePlaces.h"
#include "settings/Settings.h"
#include "shell/ShellLog.h"
#include "shell/ShellState.h"

#include <algorithm>

namespace {

audio::TAuFileIn* FileInput(audio::TAuOutput& output) { return dynamic_cast<audio::TAuFileIn*>(output.Input()); }

// Bytes of one frame of the input's PCM, 0 before it has a format.
std::int64_t FrameBytes(const audio::TAuFileIn& in) { return std::int64_t(in.ChannelCount) * (in.SampleBits / 8); }

// Asks "이어서 들을까요?"; 1 for "예", 2 for "아니오", 0 when closed without an answer.
int AskToPickUp()
{
    if (!frm2Options)
        return 2;
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    frm2Options->hide();
    TwoOps = {};
    TwoOps.Title = QString::fromUtf8("이어서 들을까요?");
    TwoOps.Option1 = QString::fromUtf8("예");
    TwoOps.Option2 = QString::fromUtf8("아니오");
    TwoOps.FontName = Settings.FontName.Get();
    TwoOps.FontSize = Settings.FontSize;
    TwoOps.MenuColor = Settings.MenuColor;
    TwoOps.MonitorLeft = m.Left;
    TwoOps.MonitorWidth = m.Width;
    TwoOps.MonitorHeight = m.Height;
    TwoOps.Alpha = IsOn(Settings.Transparency) ? 230 : 255;
    // Picking up is what someone who comes back to the same music wants most.
    TwoOps.InitialOption = 1;
    frm2Options->SetAlphaBlend(0);
    frm2Options->ShowModal();
    if (TwoOps.Answered == 0)
        return 0;
    return TwoOps.ChosenOption == 1 ? 1 : 2;
}

} // namespace

std::int64_t TfrmKivora::MusicPositionMs() const
{
    const audio::TAuFileIn* in = FileInput(*DXAudioOut1);
    if (!songOpened_ || !in || !DXAudioOut1->Playing)
        return -1;
    const std::int64_t frame = FrameBytes(*in), rate = in->Rate;
    if (frame <= 0 || rate <= 0)
        return -1;
    // Until the playback thread begins its read cycle, the read position is
    // the place a seek left, not what was read since the start.
    if (!in->Reading)
        return musicStartMs_;
    // What was read is ahead of what is heard by about the device's buffer.
    const std::int64_t read = in->ReadPosition / frame * 1000 / rate;
    return musicStartMs_ + std::max<std::int64_t>(0, read - std::int64_t(DXAudioOut1->Latency.load()));
}

std::int64_t TfrmKivora::MusicLengthMs() const
{
    const audio::TAuFileIn* in = FileInput(*DXAudioOut1);
    if (!songOpened_ || !in || !DXAudioOut1->Playing || in->Rate == 0)
        return -1;
    // The whole song's length, also while a playback runs from a later place.
    return musicStartMs_ + in->FrameTotal * 1000 / in->Rate;
}

bool TfrmKivora::MusicSeekable() const
{
    const audio::TAuFileIn* in = FileInput(*DXAudioOut1);
    return songOpened_ && in && in->Seekable && in->Playable && DXAudioOut1->Playing;
}

bool TfrmKivora::SeekOpenSong(std::int64_t ms)
{
    audio::TAuFileIn* in = FileInput(*DXAudioOut1);
    musicStartMs_ = 0;
    if (!in || ms <= 0)
        return false;
    // The whole length again: a playback that began further on counted only the rest.
    const std::int64_t frames = in->TotalSamples();
    const std::int64_t rate = in->Rate;
    if (frames <= 0 || rate <= 0)
        return false;
    const std::int64_t frame = std::min(ms * rate / 1000, frames);
    if (!in->Seek(frame))
        return false;
    musicStartMs_ = frame * 1000 / rate;
    qCDebug(lcShell) << "music from" << musicStartMs_ << "ms";
    return true;
}

bool TfrmKivora::SeekMusic(std::int64_t ms)
{
    if (!MusicSeekable())
        return false;
    if (ms >= MusicLengthMs()) {
        PlayNextTrack();
        return true;
    }
    // A playback starts again from the new place: the input is sought before
    // its read cycle begins, the one way every input takes it.
    const bool paused = !MusicPlaying;
    StopMusicOutputAndWait();
    SeekOpenSong(std::max<std::int64_t>(ms, 0));
    try {
        DXAudioOut1->Run();
        if (paused)
            DXAudioOut1->Pause();
    } catch (const audio::EAuException& e) {
        qCWarning(lcShell) << "music output refused to run:" << e.what();
        return false;
    }
    return true;
}

void TfrmKivora::RememberMusicPlace()
{
    const audio::TAuFileIn* in = FileInput(*DXAudioOut1);
    const std::int64_t ms = MusicPositionMs();
    if (musicFolder_.isEmpty() || !in || ms < 0)
        return;
    resume::ResumePlaces places = resume::LoadResumePlaces(resume::ResumePlacesFile());
    places.SetMusic({ musicFolder_, in->FileName(), ms });
    if (resume::SaveResumePlaces(resume::ResumePlacesFile(), places))
        qCDebug(lcShell) << "music place kept:" << in->FileName() << ms << "ms";
}

TfrmKivora::MusicStart TfrmKivora::AskMusicStart(const QString& folder)
{
    const QString file = resume::ResumePlacesFile();
    resume::ResumePlaces places = resume::LoadResumePlaces(file);
    const std::optional<resume::MusicPlace> place = places.Music();
    if (!place || place->Folder != folder)
        return {};
    int row = -1;
    for (int i = 0; i < ListView1.Count(); ++i) {
        if (ListView1.Row(i).Path == place->Song) {
            row = i;
            break;
        }
    }
    if (row < 0)
        return {};
    const int answer = AskToPickUp();
    if (answer == 0)
        return { -1, 0, true };
    // Asked once: a later start goes as documented unless the music is left again.
    places.ForgetMusic();
    resume::SaveResumePlaces(file, places);
    if (answer == 2)
        return {};
    return { row, place->Ms, false };
}
