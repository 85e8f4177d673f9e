#pragma once
#include "base/CancelToken.h"
#include "base/Stream.h"
#include "settings/AppPaths.h"
#include "shell/PlayList.h"
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"
#include "toolkit/ImageBox.h"
#include "toolkit/ReflectionImage.h"

#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace audio {
class TDSAudioOut;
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
    void StartRadio();
    bool RadioConnecting() const { return radioConnecting_; }
    void RadioTitleTimerTimer();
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

    // The music player: the play list in ListView1, its position in
    // CurrentTrack, the next row chosen by RepeatMode.
    void PlayTrack(int i);
    // Chooses the input for row i and sets NowPlaying; false when the row
    // cannot be played (no decoder for it, file gone or unreadable).
    bool OpenTrack(int i);
    void ShowNowPlaying();
    void LayoutTransport();
    void DXAudioOut1Done();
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
    // The songs of a server folder into the play list; false (the user has
    // been told) when there are none to be had.
    bool ScanServerFolder(const config::ServerFolder& folder, int kind, std::vector<upnp::ServerEntry>& entries);
    // Starts the play list filled by ScanFolder or ScanServerFolder.
    void StartPlayList();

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
    bool StartRow(int i, int step);
    void BuildRadioControls();
    void ShowRadioNowPlaying();
    void KeyWhileConnecting(int key, Qt::KeyboardModifiers shift);
    void GiveUpRadioConnection();
    void ReplayHeldKeys();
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

    QString appFolder_;
    bool activatedBefore_ = false;
    bool ending_ = false;
    bool outputStuck_ = false;
    // Some song was opened since the start: before that Space does nothing.
    bool songOpened_ = false;
    void DetachTrackStream();
    bool ShowServerCover(const TPlayListRow& row);
};
