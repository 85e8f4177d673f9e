/*
 * Runs the full-screen video window around the TGomX player, with its inputs and state held in the
 * Video* globals. PlayVideo asks about resuming, fills the globals and shows the single frmGomX
 * modally. setVisible prepares the player on each hide-to-show change, and the first FormActivate
 * of that showing places the window on the chosen screen, loads file and subtitle and starts
 * playback. Keys toggle the controls, pause, seek, open the volume overlay or close, and every
 * closing path goes through StopAndEmpty, which keeps the film's place before stopping.
 */
#include "video/GomX.h"

#include "audio/engine/device/WaveVolume.h"
#include "base/FileNames.h"
#include "dialogs/touch_Volume.h"
#include "platform/VirtualKeys.h"
#include "text/TextHelpers.h"
#include "video/FilmResume.h"
#include "video/SubtitleSearch.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

QString VideoFile;
QString VideoSubtitleFile;
std::int32_t VideoMonitorLeft = 0;
QString VideoFontName;
std::int32_t VideoPlaying = 0;
std::int32_t VideoVolume = 0;
std::int32_t VideoVolumeRight = 0;
// FormActivate sets 2 and toggles once, so each showing starts in NudeMode without context menu
// and the next Enter shows the controls.
std::int32_t VideoUiState = 1;

TfrmGomX* frmGomX = nullptr;

// Example: screens at (0,0 1920x1080) and (1920,0 1280x720) with monitorLeft 1920 give the second;
// an unplugged monitor gives the first, and no screens give an invalid rect that FormActivate does
// not apply.
QRect VideoWindowArea(const QList<QRect>& screens, std::int32_t monitorLeft)
{
    const QPoint corner(monitorLeft, 1);
    for (const QRect& screen : screens) {
        if (screen.contains(corner))
            return screen;
    }
    return screens.isEmpty() ? QRect() : screens.first();
}

TfrmGomX::TfrmGomX(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("동영상"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // Watched from the sofa: no mouse pointer over the picture.
    setCursor(Qt::BlankCursor);

    // Child of the form; NoFocus keeps keyboard focus on the form so its FormKeyDown sees the
    // keys.
    GomX1 = new TGomX(this);
    GomX1->setFocusPolicy(Qt::NoFocus);
    FormCreate();
}

void TfrmGomX::setVisible(bool visible)
{
    // Only a hide-to-show change resets started_, which is why PlayVideo hides before ShowModal.
    if (visible && !isVisible()) {
        started_ = false;
        // libmpv is loaded, and the picture's GL widget made, before the
        // window first exists on screen.
        GomX1->Prepare();
    }
    Form::setVisible(visible);
}

void TfrmGomX::FormActivate()
{
    if (started_)
        return;
    started_ = true;

    // The overlay starts from the device's current left and right levels.
    ReadWaveVolume();
    VideoVolume = WaveLevelLeft;
    VideoVolumeRight = WaveLevelRight;

    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const QRect area = VideoWindowArea(screens, VideoMonitorLeft);
    // A native window must exist before windowHandle() can be moved to another screen.
    if (!windowHandle())
        create();
    if (QScreen* screen = QGuiApplication::screenAt(area.center()))
        windowHandle()->setScreen(screen);
    if (area.isValid())
        setGeometry(area);
    setWindowState(windowState() | Qt::WindowFullScreen);
    GomX1->setGeometry(rect());
    GomX1->SetNoticeFont(VideoFontName);

    VideoUiState = 2;
    TogglePlayerInterface();

    if (!isVisible())
        show();

    // Stopped before the new address so nothing of an earlier file keeps playing.
    GomX1->PlayerStop();
    GomX1->SetUrl(VideoFile);

    const QString subtitle = VideoSubtitleFile.isEmpty() ? video::SubtitleBeside(VideoFile) : VideoSubtitleFile;
    if (!subtitle.isEmpty()) {
        GomX1->SetEnableSubtitle(1);
        GomX1->SetSubUrl(subtitle);
    } else {
        GomX1->SetEnableSubtitle(0);
        GomX1->SetSubUrl(QString());
    }

    GomX1->PlayerPlay();
    VideoPlaying = -1;
}

void TfrmGomX::TogglePlayerInterface()
{
    if (VideoUiState == 1) {
        GomX1->SetUiMode(TGomX::NormalMode);
        GomX1->SetEnableContextMenu(1);
        VideoUiState = 2;
    } else if (VideoUiState == 2) {
        GomX1->SetUiMode(TGomX::NudeMode);
        GomX1->SetEnableContextMenu(0);
        VideoUiState = 1;
    }
}

void TfrmGomX::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Keypad and other flags are masked off, so Alt+F4 matches only with Alt alone; F4 without Alt
    // does nothing.
    const Qt::KeyboardModifiers held =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (key) {
    case vk::Return:
        TogglePlayerInterface();
        break;
    case vk::Escape:
        CloseVideo();
        break;
    case vk::F4:
        if (held == Qt::AltModifier)
            CloseVideo();
        break;
    case vk::Space:
    case vk::MediaPlayPause:
        // VideoPlaying is -1 or 0, so any nonzero value counts as playing.
        if (VideoPlaying) {
            GomX1->PlayerPause();
            VideoPlaying = 0;
        } else {
            GomX1->PlayerPlay();
            VideoPlaying = -1;
        }
        break;
    case vk::MediaStop:
        GomX1->PlayerStop();
        VideoPlaying = 0;
        break;
    // A TV remote's rewind and fast-forward arrive as the track keys.
    case vk::Left:
    case vk::MediaPrevTrack:
        GomX1->PlayerBackward();
        break;
    case vk::Right:
    case vk::MediaNextTrack:
        GomX1->PlayerForward();
        break;
    case vk::Up:
    case vk::Down:
    case vk::VolumeDown:
    case vk::VolumeUp:
        ShowVolume();
        break;
    default:
        break;
    }
}

void TfrmGomX::ShowVolume()
{
    // Without the overlay form the keys have no effect.
    if (!frmTouchVolume)
        return;
    TouchVolume.Title = QString::fromUtf8("소리 크기");
    TouchVolume.FontName = VideoFontName;
    TouchVolume.FontSize = 24;
    TouchVolume.MenuColor = 0;
    TouchVolume.Volume = VideoVolume;
    TouchVolume.Alpha = 200;
    TouchVolume.MonitorLeft = VideoMonitorLeft;
    TouchVolume.MonitorWidth = width();
    TouchVolume.MonitorHeight = height();
    frmTouchVolume->hide();
    frmTouchVolume->SetAlphaBlend(0);
    frmTouchVolume->ShowModal();
    // The chosen level is applied to both channels.
    VideoVolume = TouchVolume.Volume;
    VideoVolumeRight = TouchVolume.Volume;
}

void TfrmGomX::StopAndEmpty()
{
    // Nothing is kept when no file is loaded, so if closeEvent follows CloseVideo, the URL cleared
    // by the first call makes the second save nothing.
    if (!GomX1->Url().isEmpty())
        video::KeepFilmPlace(GomX1->Url(), GomX1->Position(), GomX1->Duration(), GomX1->EndReached());
    GomX1->PlayerStop();
    VideoPlaying = 0;
    GomX1->SetUrl(QString());
}

void TfrmGomX::CloseVideo()
{
    StopAndEmpty();
    hide();
    // Full screen and maximised are cleared so the next showing starts unflagged; FormActivate
    // sets full screen again.
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
    Close();
}

void TfrmGomX::closeEvent(QCloseEvent* e)
{
    // Closed by the window manager: the video must not play on unseen.
    StopAndEmpty();
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
    Form::closeEvent(e);
}

void TfrmGomX::resizeEvent(QResizeEvent* e)
{
    Form::resizeEvent(e);
    GomX1->setGeometry(rect());
}

void PlayVideo(const QString& file, std::int32_t monitorLeft, const QString& fontName)
{
    // Without the window nothing happens; a cancelled question returns before any global changes.
    if (!frmGomX)
        return;
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const video::FilmStart start = video::AskFilmStart(file, VideoWindowArea(screens, monitorLeft), fontName);
    if (start.Cancelled)
        return;
    // Set before showing, so the player has the resume place when FormActivate starts it.
    frmGomX->GomX1->SetStartSeconds(start.Seconds);
    VideoFile = file;
    VideoMonitorLeft = monitorLeft;
    VideoFontName = fontName;
    frmGomX->hide();
    frmGomX->ShowModal();
}
