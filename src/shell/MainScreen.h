#pragma once
#include "audio/radio/ReconnectPlan.h"
#include "audio/music/PlayOrder.h"
#include "base/CancelToken.h"
#include "base/Stream.h"
#include "settings/AppPaths.h"
#include "shell/PlayList.h"
#include "shell/RadioAttempt.h"
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"
#include "toolkit/ImageBox.h"
#include "toolkit/ReflectionImage.h"

#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace audio {
class TDSAudioOut;
class TAuFileIn;
class TDXAudioOut;
class TMP3In;
class TWMIn;
class TWMStreamedIn;
class TWaveIn;
} // namespace audio

// The main screen: a borderless window filling the start monitor, from which
// everything else is reached. Its mode decides which pictures and texts show.
namespace config {
struct ServerFolder;
}
namespace upnp {
struct ServerEntry;
}
namespace dialogs {
struct ServerPlace;
}

class TfrmKivora : public toolkit::Form {
    Q_OBJECT
public:
    // appFolder: where the settings file and the user folder are; the
    // program's own folder in normal use.
    explicit TfrmKivora(const QString& appFolder = GetAppFolder(), QWidget* parent = nullptr);
    ~TfrmKivora() override;

    void FormCreate();
    void FormActivate() override;
    void Timer1Timer();

    void SetScreenMode(int mode);
    void LoadBackground();
    // Copies the picture to the user folder as the new background; false when
    // the copy failed (the user has been told).
    bool ChangeBackground(const QString& file);
    void ShowRepeatIcon();

    // Shows the photo viewer on the photo monitor, a picture (mode 1) or a
    // folder (mode 2), and returns when it closes.
    void ShowPhotos(const QString& path, int mode);

    // The two option menus and the commands behind their rows.
    void MainMenu();
    void FunctionMenu();
    void VideoCommand();
    void StartMusic();
    void PhotoCommand();
    void RadioCommand();
    // The channel list, the connection and the radio strip (RadioCommand.cpp).
    // While a channel connects, keys wait for its end, and Escape, Back and
    // Stop give it up: the screen goes idle and nothing starts later.
    // lastChannel: the channel last heard again, without the channel list.
    void StartRadio(bool lastChannel = false);
    bool RadioConnecting() const { return radioConnecting_; }
    void RadioTitleTimerTimer();
    // A channel that goes silent while it is chosen is connected again by
    // this plan (RadioReconnect.cpp); tests shorten it.
    void SetRadioReconnectPlan(const audio::radio::ReconnectPlan& plan) { radioReconnectPlan_ = plan; }
    // The chosen channel went silent and is being connected again.
    bool RadioReconnecting() const { return radioReconnecting_; }
    void WeatherAndNewsCommand();
    void SettingsScreenCommand();

    // The function menu's pickers. kind: 1 video, 2 music, 3 photos, 4
    // background pictures. PickMediaFolder gives an empty text when cancelled.
    QString PickMediaFolder(int kind);
    void ChangeMediaFolder(int kind);
    // A folder of a media server as the video, music or photo folder.
    void ChangeServerMediaFolder(int kind, const dialogs::ServerPlace& place);
    void BackgroundPicker();

    // Shows one message in the message dialog and returns when it is closed.
    void ShowTouchMessage(const QString& text);
    // Saves the settings and asks whether to close; "예" ends the program.
    void ConfirmExit();
    void sLabelFXOFFClick();
    void LogoImgClick();

    // The main screen's key commands; FormKeyDown never consumes a key.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void PauseOrResumeMusic();
    void PlayPreviousTrack();
    void PlayNextTrack();
    void ShowVolumeOverlay();
    void ShowRepeatModeOverlay();
    // What the media controls' Play does after a stop: the play list again
    // in music mode, or the channel last heard.
    void PlayAgain();
    // Stops music or radio heard over the idle screen (a track key there
    // starts a song without leaving it).
    void StopHeardOverIdle();

    // The music player: the play list in ListView1, its position in
    // CurrentTrack, the next row chosen by RepeatMode.
    void PlayTrack(int i);
    // Chooses the input for row i and sets NowPlaying; false when the row
    // cannot be played (no decoder for it, file gone or unreadable).
    bool OpenTrack(int i);
    void ShowNowPlaying();
    void LayoutTransport();
    void DXAudioOut1Done();
    // Where the song open is heard now and its whole length, in ms; -1 when
    // no song plays (paused counts as playing).
    std::int64_t MusicPositionMs() const;
    // Songs that followed another without a new playback (a song looped in
    // repeat mode 1 too): each is a playing of its own.
    std::uint64_t GaplessJoins() const { return gaplessJoins_; }
    std::int64_t MusicLengthMs() const;
    bool MusicSeekable() const;
    // Moves the song open to ms from its start (paused stays paused); at or
    // past its end the next song plays. False when it cannot be sought.
    bool SeekMusic(std::int64_t ms);
    // Album art and the per-song background.
    void LayoutAlbumArt();
    // After a settings change in music mode: the new placement at once,
    // with the playing song's cover in it.
    void RelayoutAlbumArt();
    bool LoadAlbumArt(const QString& path);
    // Shows a cover already decoded; false (nothing shown) for a null one.
    bool ShowAlbumArtImage(const QImage& cover);
    void ShowFolderBackgroundImage();

    // The end of the program, whoever asks for it (the exit question, a
    // window close, a stop signal): settings written, outputs stopped, the
    // event loop told to end. Every wait in it is bounded; a second call
    // while it runs does nothing.
    void EndProgram();
    bool Ending() const { return ending_; }
    // An output that did not stop within its bound: the process must not
    // wait for it again when it tears the screens down.
    bool OutputStuck() const { return outputStuck_; }

    // Media folder scanning and the direct file pick (MediaScan.cpp).
    void ScanFolder(const QString& folder, int kind);
    bool ScanBackgroundFolder();
    void FindMediaDirectly();
    // What the direct pick does with a chosen file, by its extension.
    void OpenPickedFile(const QString& path, const QString& ext);

    // Media folders on a media server of the home network (ServerMedia.cpp).
    // Each shows the folder-not-found message of its kind when the server
    // is not found, and says so when it does not answer.
    void StartServerMusic(const config::ServerFolder& folder);
    void ServerPhotoCommand(const config::ServerFolder& folder);
    void ServerVideoCommand(const config::ServerFolder& folder);
    // Plays a video of a media server with the subtitle the server offers for it.
    void PlayServerVideo(const QString& url, const std::optional<upnp::ServerEntry>& entry);
    // The video browser from where FolderFiles starts (a folder or a server's
    // place), then the video chosen, from a drive or a server.
    void ChooseAndPlayVideo();
    // The songs of a server folder into the play list; false (the user has
    // been told) when there are none to be had.
    bool ScanServerFolder(const config::ServerFolder& folder, int kind, std::vector<upnp::ServerEntry>& entries);
    // Starts the play list filled by ScanFolder or ScanServerFolder; folder
    // is where the place to pick up from is kept (empty: none is kept or offered).
    void StartPlayList(const QString& folder);

    // Controls, bottom to top; all but the lists and the timer live on pnBackimg.
    QWidget* pnBackimg;
    toolkit::TImageBox* imgBack;
    toolkit::TImageBox* imgMusic;
    toolkit::TImageBox* imgAlbumArt;
    toolkit::TImageBox* LogoImg;
    toolkit::TsLabelFX* sLabelFXTime;
    toolkit::TsLabelFX* sLabelFXOFF;
    toolkit::TImageBox* imgPhoto;
    toolkit::TImageBox* imgRadio;
    toolkit::TReflectionImage* AdvReflectionImage1;
    toolkit::TImageBox* imgBlock;
    toolkit::TImageBox* imgRepeatAllShuffle;
    toolkit::TImageBox* imgRepeatAllNormal;
    toolkit::TImageBox* imgRepeatOne;
    toolkit::TImageBox* imgPause;
    toolkit::TImageBox* imgPlay;
    toolkit::TsLabelFX* sLabelFXWaiting;
    toolkit::TsLabelFX* sLabelFXAudioFile;
    toolkit::TsLabelFX* sLabelFXStreamTitle; // the station's current title under the channel name
    TPlayList ListView1;          // the play list
    TPlayList ListViewBackground; // the background pictures (Path only)
    QTimer* Timer1;
    QTimer* RadioTitleTimer; // follows the station's title while a channel plays

    // The audio components: three file inputs and the music output, the
    // stream input and the radio output. Outputs are declared last so they
    // stop before the inputs they read from go away.
    // The song of a media server being read. Declared before the inputs that
    // read it, so it goes after them: their last close still seeks it.
    std::unique_ptr<base::Stream> trackStream_;
    std::unique_ptr<audio::TMP3In> MP3In1;
    std::unique_ptr<audio::TWaveIn> WaveIn1;
    std::unique_ptr<audio::TWMIn> WMIn1;
    // The song that follows without a gap is opened ahead in one of these
    // (NextSong.cpp); when it is heard it changes places with the input of
    // its kind above.
    std::unique_ptr<audio::TMP3In> NextMP3In;
    std::unique_ptr<audio::TWaveIn> NextWaveIn;
    std::unique_ptr<audio::TWMIn> NextWMIn;
    std::unique_ptr<audio::TWMStreamedIn> WMStreamedIn1;
    std::unique_ptr<audio::TDXAudioOut> DXAudioOut1;
    std::unique_ptr<audio::TDSAudioOut> DSAudioOutRadio;

Q_SIGNALS:
    // EndProgram has begun; the program bounds what is left of its end.
    void EndingProgram();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // Play one video file full screen on the video monitor, returning when
    // the user closed it; play the one-song list that has just been built,
    // from its first row (the music player takes over here once it exists).
    virtual void PlayVideoFile(const QString& file);
    virtual void PlaySingleSongList();

private:
    void BuildControls();
    void BuildAudioComponents();
    void StopMusicOutputAndWait();
    void StopRadioOutput();
    void HideModePictures();
    // SetScreenMode without its log line.
    void ApplyScreenMode(int mode);
    // Steps 1-5 of a song start from row i; rows that cannot be played are
    // skipped in the direction step, a whole lap of them ends the music.
    // The input of the song just opened moves to ms before its playback
    // begins; false (from its start) when it cannot.
    bool SeekOpenSong(std::int64_t ms);
    // The music folder's song and place, kept when the program ends during
    // music, and the question about them at the next "음악" on that folder.
    void RememberMusicPlace();
    struct MusicStart {
        int Row = -1; // -1: as documented
        std::int64_t Ms = 0;
        bool Cancelled = false;
    };
    MusicStart AskMusicStart(const QString& folder);
    bool StartRow(int i, int step, std::int64_t startMs = 0);
    // Songs without a gap (NextSong.cpp). The music output asks for the
    // next row while a song plays its last seconds: it is opened and its
    // tag read then; when the device plays its first sample, it becomes the
    // current row as if PlayNextTrack had started it.
    void BuildNextSongInputs();
    void PrepareNextSong();
    void NextSongHeard();
    // Forgets the song opened ahead: a song switch of the user's own.
    void ForgetNextSong();
    // The album art or the music picture of a song whose input is open.
    void ShowSongPictures(music::TrackInput kind, audio::TAuFileIn& in, const TPlayListRow& row);
    void BuildRadioControls();
    void ShowRadioNowPlaying();
    void KeyWhileConnecting(int key, Qt::KeyboardModifiers shift);
    void GiveUpRadioConnection();
    void ReplayHeldKeys();
    // The channel that plays is the one to bring back when it goes silent.
    void KeepRadioChannel(const QString& name, const QString& url);
    // Nothing more is brought back: an attempt under way is given up.
    void DropRadioChannel();
    void WatchRadio();
    void RadioWentSilent(const QString& reason);
    void TryRadioAgain();
    void RadioAttemptEnded(bool ok);
    void GiveUpSilentRadio();
    void ShowRadioNotice(const QString& notice);
    struct HeldKey {
        int Key;
        Qt::KeyboardModifiers Shift;
    };
    bool radioConnecting_ = false;
    // Raised to end the connection under way; a fresh one per connection.
    base::CancelToken radioGiveUp_;
    std::vector<HeldKey> heldKeys_;
    // The station's title as it came, before the label shortened it.
    QString radioTitle_;
    // Drops clicks while a channel connects (RadioCommand.cpp).
    QObject* radioClickBlocker_ = nullptr;
    audio::radio::ReconnectPlan radioReconnectPlan_;
    QString radioChannelName_, radioChannelUrl_;
    bool radioChannelKept_ = false;
    bool radioReconnecting_ = false;
    int radioAttempts_ = 0;
    QElapsedTimer radioSilentFor_;
    QTimer* radioWatch_ = nullptr;
    QTimer* radioRetry_ = nullptr;
    // Declared after the stream input it connects, so it ends first.
    shell::RadioAttempt radioAttempt_;

    // What was heard last, for PlayAgain.
    enum class Heard { Nothing, Music, Radio };
    Heard lastHeard_ = Heard::Nothing;
    QString lastChannelName_;
    QString lastChannelUrl_;

    QString appFolder_;
    bool activatedBefore_ = false;
    bool ending_ = false;
    bool outputStuck_ = false;
    // Some song was opened since the start: before that Space does nothing.
    bool songOpened_ = false;
    void DetachTrackStream();
    bool ShowServerCover(const TPlayListRow& row);
    // The music folder the play list came from; empty for a single picked song.
    QString musicFolder_;
    // Where the playback of the song open began.
    std::int64_t musicStartMs_ = 0;
    // The row opened ahead to follow without a gap (-1: none), its text and
    // which song switch it was prepared in: one of the user's own since
    // makes it stale.
    struct NextSongState {
        int Row = -1;
        music::TrackInput Kind = music::TrackInput::None;
        QString NowPlaying;
        std::uint64_t Switch = 0;
    } nextSong_;
    std::uint64_t songSwitches_ = 0;
    std::uint64_t gaplessJoins_ = 0;
};
