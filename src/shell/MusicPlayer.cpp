// Music mode of the main screen: the play list, its repeat modes, the
// now-playing strip and the overlays of the music keys.
#include "shell/MainScreen.h"

#include "audio/engine/AuException.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WMIn.h"
#include "audio/engine/WaveIn.h"
#include "audio/engine/ffmpeg/HttpStream.h"
#include "audio/music/Cover.h"
#include "base/ServerAddress.h"
#include "audio/music/MusicLayout.h"
#include "audio/music/PlayOrder.h"
#include "config/HomeNetwork.h"
#include "dialogs/RepeatModeState.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "dialogs/touch_RepeatMode.h"
#include "dialogs/touch_Volume.h"
#include "net/HttpClient.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreenLayout.h"
#include "shell/ShellState.h"
#include "text/ShownText.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcMusic, "kivora.music", QtWarningMsg)

// Opens the input's file to learn whether it holds audio the input decodes;
// the playback then reads it from where this left it open.
bool OpensAsAudio(audio::TAuFileIn& in)
{
    try {
        in.SampleRate();
        return in.Playable;
    } catch (const std::exception& e) {
        qCInfo(lcMusic) << "cannot open" << in.FileName() << e.what();
        return false;
    }
}

// The caption that fits in maxWidth: the whole text, or as much of its
// start as fits followed by an ellipsis.
void SetFittingCaption(toolkit::TsLabelFX& label, const QString& text, int maxWidth)
{
    label.SetCaption(text);
    if (label.TextExtent().width() <= maxWidth)
        return;
    const QString ellipsis(QChar(0x2026));
    int fits = 0, tooLong = int(text.size());
    while (tooLong - fits > 1) {
        const int middle = (fits + tooLong) / 2;
        label.SetCaption(text.left(middle).trimmed() + ellipsis);
        if (label.TextExtent().width() <= maxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    label.SetCaption(text.left(fits).trimmed() + ellipsis);
}

// A cover from a media server is a picture like the others: bounded in size
// and time, so a wrong address cannot fill memory or hold the screen long.
constexpr qint64 kMaxCoverBytes = 8 * 1024 * 1024;
constexpr int kCoverWaitMs = 5000;

} // namespace

void TfrmKivora::DetachTrackStream()
{
    if (!trackStream_)
        return;
    // Closed first: closing an input moves its stream back to the start.
    for (audio::TAuFileIn* in : std::initializer_list<audio::TAuFileIn*> { MP3In1.get(), WMIn1.get(), WaveIn1.get() }) {
        if (in && in->SourceStream == trackStream_.get()) {
            in->CloseFile();
            in->SetStream(nullptr);
        }
    }
    trackStream_.reset();
}

bool TfrmKivora::ShowServerCover(const TPlayListRow& row)
{
    if (row.CoverUrl.isEmpty())
        return false;
    net::HttpClient client;
    client.SetMaxBodySize(kMaxCoverBytes);
    client.SetConnectTimeout(kCoverWaitMs);
    client.SetTotalTimeout(kCoverWaitMs);
    const net::HttpResponse answer = client.Get(row.CoverUrl);
    if (!answer.Ok)
        return false;
    return ShowAlbumArtImage(music::DecodeCover(answer.Body));
}

void TfrmKivora::StartMusic()
{
    // A music folder on a media server stands in for the one of Kivora.ini.
    if (const auto& server = config::CurrentHomeNetwork().music) {
        StartServerMusic(*server);
        return;
    }
    const QString folder = Settings.AudioFolder.Get();
    if (folder.trimmed().isEmpty()) {
        ShowTouchMessage(QString::fromUtf8("음악 폴더를 하나 고르세요!"));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        ShowTouchMessage(QString::fromUtf8("음악 폴더를 찾을 수 없습니다!"));
        return;
    }
    ScanFolder(folder, 2);
    StartPlayList(folder);
}

void TfrmKivora::StartPlayList(const QString& folder)
{
    if (LastTrack < 0) {
        SetScreenMode(0);
        return;
    }
    // Only a user who asked for a picture per song misses the folder.
    if (!ScanBackgroundFolder() && IsOn(Settings.ShowFolderBackground))
        ShowTouchMessage(QString::fromUtf8("배경 이미지를 찾을 수 없습니다!"));
    musicFolder_ = folder;
    const MusicStart pickUp = AskMusicStart(folder);
    if (pickUp.Cancelled)
        return;
    LayoutAlbumArt();
    CurrentTrack = 0;
    bool started = true;
    if (pickUp.Row >= 0) {
        CurrentTrack = pickUp.Row;
        if (StartRow(CurrentTrack, 1, pickUp.Ms))
            SetScreenMode(2);
        return;
    }
    switch (Settings.AudioRepeatMode) {
    case 1:
    case 2: started = StartRow(0, 1); break;
    case 3:
        CurrentTrack = music::ShuffleDraw(LastTrack);
        started = StartRow(CurrentTrack, 1);
        break;
    default: break;
    }
    if (started)
        SetScreenMode(2);
}

void TfrmKivora::PlayTrack(int i) { StartRow(i, 1); }

void TfrmKivora::PlaySingleSongList()
{
    // The list of one picked song replays it whatever the repeat mode.
    musicFolder_.clear();
    LayoutAlbumArt();
    CurrentTrack = 0;
    SetScreenMode(2);
    PlayTrack(0);
}

void TfrmKivora::PlayNextTrack()
{
    if (ListView1.Count() == 0)
        return;
    CurrentTrack = music::StepTrack(CurrentTrack, LastTrack, RepeatMode, 1);
    StartRow(CurrentTrack, 1);
}

void TfrmKivora::PlayPreviousTrack()
{
    if (ListView1.Count() == 0)
        return;
    CurrentTrack = music::StepTrack(CurrentTrack, LastTrack, RepeatMode, -1);
    StartRow(CurrentTrack, -1);
}

bool TfrmKivora::StartRow(int i, int step, std::int64_t startMs)
{
    const int rows = ListView1.Count();
    if (rows == 0)
        return false;
    ForgetNextSong();
    StopMusicOutputAndWait();
    // Once more: the wait serves the output's events, a request for the
    // next song among them.
    ForgetNextSong();
    MusicPlaying = false;
    int row = i;
    for (int failed = 0; !OpenTrack(row);) {
        // A lap of rows that all fail: nothing here can be played.
        if (++failed >= rows) {
            LoadBackground();
            SetScreenMode(0);
            ShowTouchMessage(QString::fromUtf8("내용이 비어 있거나 찾을 수 없는 폴더입니다!"));
            return false;
        }
        row = music::SkipTrack(row, rows - 1, step);
        CurrentTrack = row;
    }
    musicStartMs_ = 0;
    if (startMs > 0 && row == i)
        SeekOpenSong(startMs);
    ShowNowPlaying();
    try {
        DXAudioOut1->Run();
    } catch (const audio::EAuException& e) {
        qCWarning(lcMusic) << "music output refused to run:" << e.what();
    }
    MusicPlaying = true;
    lastHeard_ = Heard::Music;
    LayoutTransport();
    if (IsOn(Settings.ShowFolderBackground))
        ShowFolderBackgroundImage();
    return true;
}

bool TfrmKivora::OpenTrack(int i)
{
    if (i < 0 || i >= ListView1.Count())
        return false;
    const TPlayListRow& row = ListView1.Row(i);
    const QString& path = row.Path;
    const QString& name = row.Name;
    DXAudioOut1->SetInput(nullptr);
    DetachTrackStream();
    const bool remote = base::IsServerAddress(path);
    if (remote) {
        QString why;
        trackStream_ = audio::ffmpeg::HttpStream::Open(path, &why);
        if (!trackStream_) {
            qCInfo(lcMusic) << "cannot open" << path << why;
            return false;
        }
    }

    const music::TrackInput kind = music::InputFor(row.Ext);
    audio::TAuFileIn* input = nullptr;
    switch (kind) {
    case music::TrackInput::None: return false;
    case music::TrackInput::Mp3:
    case music::TrackInput::WindowsMedia:
    case music::TrackInput::Ffmpeg: {
        const bool mp3 = kind == music::TrackInput::Mp3;
        audio::TWMIn* in = mp3 ? MP3In1.get() : WMIn1.get();
        in->SetFileName(path);
        if (remote)
            in->SetStream(trackStream_.get());
        if (!OpensAsAudio(*in))
            return false;
        const audio::TId3v2Tags& tags = in->Id3v2Tags();
        // A song of a media server without tags of its own: the server's.
        const QString title = tags.Title().trimmed().isEmpty() ? row.Title : tags.Title();
        const QString artist = tags.Artist().trimmed().isEmpty() ? row.Artist : tags.Artist();
        NowPlaying = music::NowPlayingText(title, artist, name);
        ShowSongPictures(kind, *in, row);
        input = in;
        break;
    }
    case music::TrackInput::Wave:
        WaveIn1->SetFileName(path);
        if (remote)
            WaveIn1->SetStream(trackStream_.get());
        if (!OpensAsAudio(*WaveIn1))
            return false;
        NowPlaying = remote ? music::NowPlayingText(row.Title, row.Artist, name) : name;
        ShowSongPictures(kind, *WaveIn1, row);
        input = WaveIn1.get();
        break;
    }
    DXAudioOut1->SetInput(input);
    songOpened_ = true;
    return true;
}

void TfrmKivora::ShowSongPictures(music::TrackInput kind, audio::TAuFileIn& in, const TPlayListRow& row)
{
    const bool remote = base::IsServerAddress(row.Path);
    const bool mayHaveCover = kind == music::TrackInput::Mp3 || kind == music::TrackInput::Ffmpeg
        || (remote && kind == music::TrackInput::WindowsMedia);
    if (!mayHaveCover) {
        imgMusic->show();
        imgAlbumArt->hide();
        AdvReflectionImage1->hide();
        return;
    }
    auto& file = static_cast<audio::TWMIn&>(in);
    if (remote) {
        // The file's own picture, else the server's cover.
        const bool shown = IsOn(Settings.ShowAlbumArt)
            && (ShowAlbumArtImage(music::DecodeCover(file.AttachedPicture())) || ShowServerCover(row));
        imgMusic->setVisible(!shown);
        if (!shown) {
            imgAlbumArt->hide();
            AdvReflectionImage1->hide();
        }
        return;
    }
    // An MP3's cover comes from its ID3v2 tag, the others' from the picture
    // FFmpeg found in the file.
    const bool shown = IsOn(Settings.ShowAlbumArt)
        && (kind == music::TrackInput::Mp3 ? LoadAlbumArt(row.Path) : ShowAlbumArtImage(music::DecodeCover(file.AttachedPicture())));
    imgMusic->setVisible(!shown);
}

void TfrmKivora::ShowNowPlaying()
{
    sLabelFXAudioFile->hide();
    // A long title stops short of the repeat icon (the strip of the music
    // player, also when a song starts from idle) or of the edges (radio)
    // instead of running under them; NowPlaying keeps all of it.
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    const int repeatLeft = music::TransportLayout(m.Width, m.Height, imgPlay->size()).repeat.x();
    const QString shown = text::ShownText(NowPlaying);
    if (ScreenMode == 4)
        SetFittingCaption(*sLabelFXAudioFile, shown, width() - 2 * 40);
    else
        SetFittingCaption(*sLabelFXAudioFile, shown, repeatLeft - 20 - 40);
    const QRect strip = shell::TransportStrip(m.Width, height(), imgPlay->height());
    const int top = shell::NowPlayingTop(ScreenMode == 4 ? imgBlock->geometry() : strip, sLabelFXAudioFile->height());
    if (ScreenMode == 2)
        sLabelFXAudioFile->move(40, top);
    else if (ScreenMode == 4)
        sLabelFXAudioFile->move((width() - sLabelFXAudioFile->width()) / 2, top);
    sLabelFXAudioFile->show();
}

void TfrmKivora::LayoutTransport()
{
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    // The music strip, also after the radio gave imgBlock a place of its own.
    imgBlock->setGeometry(shell::TransportStrip(m.Width, height(), imgPlay->height()));
    imgBlock->show();
    const music::TransportPlaces places = music::TransportLayout(m.Width, m.Height, imgPlay->size());
    toolkit::TImageBox* shown = MusicPlaying ? imgPlay : imgPause;
    toolkit::TImageBox* hidden = MusicPlaying ? imgPause : imgPlay;
    shown->move(places.state);
    shown->show();
    hidden->hide();
    for (QWidget* icon : std::initializer_list<QWidget*> { imgRepeatOne, imgRepeatAllNormal, imgRepeatAllShuffle })
        icon->move(imgPlay->x() - imgPlay->width() - 20, imgPlay->y());
}

void TfrmKivora::PauseOrResumeMusic()
{
    if (!songOpened_)
        return;
    // After a return to idle the output is stopped: the key then only flips
    // the state and shows it, there is nothing to pause or resume.
    try {
        if (MusicPlaying)
            DXAudioOut1->Pause();
        else
            DXAudioOut1->Resume();
    } catch (const audio::EAuException& e) {
        qCInfo(lcMusic) << "pause or resume refused:" << e.what();
    }
    MusicPlaying = !MusicPlaying;
    LayoutTransport();
    if (!frmTouchPlayPauseStop)
        return;
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    const toolkit::TImageBox* icon = MusicPlaying ? imgPlay : imgPause;
    PlayPauseState = MusicPlaying ? 1 : 2;
    PlayPauseLeft = m.Left + icon->x() - (frmTouchPlayPauseStop->width() - icon->width()) / 2;
    PlayPauseTop = icon->y() - (frmTouchPlayPauseStop->height() - icon->height()) / 2;
    frmTouchPlayPauseStop->ShowModal();
}

void TfrmKivora::ShowVolumeOverlay()
{
    if (!frmTouchVolume)
        return;
    int monitor = Settings.StartScreen;
    switch (ScreenMode) {
    case 1: monitor = Settings.VideoScreen; break;
    case 3: monitor = Settings.PhotoScreen; break;
    case 5: monitor = Settings.InfoScreen; break;
    default: break;
    }
    const TMonitor& m = MonitorFor(monitor);
    TouchVolume = {};
    TouchVolume.Title = QString::fromUtf8("소리 크기");
    TouchVolume.FontName = Settings.FontName.Get();
    TouchVolume.FontSize = Settings.FontSize;
    TouchVolume.MenuColor = Settings.MenuColor;
    TouchVolume.Volume = VolumeLevel.Left;
    TouchVolume.Alpha = IsOn(Settings.Transparency) ? 210 : 255;
    TouchVolume.MonitorLeft = m.Left;
    TouchVolume.MonitorWidth = m.Width;
    TouchVolume.MonitorHeight = m.Height;
    frmTouchVolume->hide();
    frmTouchVolume->SetAlphaBlend(0);
    frmTouchVolume->ShowModal();
    VolumeLevel.Left = VolumeLevel.Right = static_cast<std::uint8_t>(TouchVolume.Volume & 0xFF);
}

void TfrmKivora::ShowRepeatModeOverlay()
{
    if (!frmRepeatMode)
        return;
    const int modeBefore = RepeatMode;
    frmRepeatMode->ShowModal();
    // The song opened ahead was chosen by the mode before.
    if (RepeatMode != modeBefore && nextSong_.Row >= 0 && DXAudioOut1->CancelNext()) {
        nextSong_ = {};
        PrepareNextSong();
    }
    for (QWidget* icon : std::initializer_list<QWidget*> { imgRepeatOne, imgRepeatAllNormal, imgRepeatAllShuffle })
        icon->hide();
    ShowRepeatIcon();
}

void TfrmKivora::PlayAgain()
{
    if (lastHeard_ == Heard::Radio && !lastChannelUrl_.isEmpty()) {
        SetScreenMode(4);
        StartRadio(true);
        return;
    }
    // The radio empties the list; so does nothing ever played.
    if (ListView1.Count() == 0) {
        StartMusic();
        return;
    }
    LayoutAlbumArt();
    CurrentTrack = RepeatMode == 3 ? music::ShuffleDraw(LastTrack) : 0;
    if (StartRow(CurrentTrack, 1))
        SetScreenMode(2);
}

void TfrmKivora::StopHeardOverIdle()
{
    if (ScreenMode != 0)
        return;
    StopRadioOutput();
    LoadBackground();
    SetScreenMode(0);
}

void TfrmKivora::DXAudioOut1Done()
{
    // A song that ended just as another was started: its event is late and
    // belongs to no song on the output now.
    if (DXAudioOut1->DonePlayback() != DXAudioOut1->RunNumber())
        return;
    PlayNextTrack();
}
