/*
 * Builds the main window's controls and audio components, sets them up from the settings, places
 * the window on the start monitor, and decides which pictures show in each screen mode. The
 * constructor runs BuildControls, then BuildAudioComponents, then FormCreate, which hides the
 * controls and loads the settings. FormActivate places the window on every activation and starts
 * the version check only on the first. SetScreenMode moves between modes through ScreenMode and
 * PhotosOverMusic, which PhotoCommand and the key commands rely on to keep music playing under a
 * photo show.
 */
#include "shell/MainScreen.h"

#include "base/UserFile.h"
#include "config/HomeNetwork.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WMIn.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/engine/WaveIn.h"
#include "audio/engine/device/WaveVolume.h"
#include "base/UserFile.h"
#include "dialogs/RepeatModeState.h"
#include "feeds/VersionCheck.h"
#include "platform/Connection.h"
#include "platform/Monitors.h"
#include "platform/ScreenSaver.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "shell/MainScreenLayout.h"
#include "shell/ShellLog.h"
#include "shell/ShellState.h"
#include "text/TextHelpers.h"
#include "toolkit/Colors.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QLinearGradient>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWindow>

#include <cstdio>

using toolkit::TImageBox;
using toolkit::TsLabelFX;

namespace {

// An auto-sized image box showing the artwork; size is passed on as given (the repeat and
// transport icons get kIconSize).
TImageBox* MakeImage(QWidget* parent, const QString& artwork, QSize size = {})
{
    auto* img = new TImageBox(parent);
    img->SetAutoSize(true);
    img->SetArtwork(artwork, size);
    return img;
}

const QSize kIconSize(128, 128);

// The panel behind everything: the screen colour, a little lighter towards
// the middle band, so that a screen without a background picture has depth.
class BackdropPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Example for mix: a channel of 100 becomes 100 + 155 * 9 / 100 = 113 in integer arithmetic,
    // and 255 stays 255. So the middle band is about 9% nearer white, and the top and bottom edges
    // keep the window colour.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor base = palette().color(QPalette::Window);
        // A vertical gradient: Qt fills it a row at a time, far cheaper
        // than a radial one over a whole screen.
        const auto mix = [&](int c) { return c + (255 - c) * 9 / 100; };
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, base);
        g.setColorAt(0.5, QColor(mix(base.red()), mix(base.green()), mix(base.blue())));
        g.setColorAt(1, base);
        p.fillRect(rect(), g);
    }
};

} // namespace

// FormCreate comes last: it hides, sizes and fills the controls that the two Build calls have just
// made.
TfrmKivora::TfrmKivora(const QString& appFolder, QWidget* parent) : Form(parent), appFolder_(appFolder)
{
    setWindowTitle(QStringLiteral("Kivora"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // No context menu: a right-click or a long touch shows nothing.
    setContextMenuPolicy(Qt::PreventContextMenu);
    BuildControls();
    BuildAudioComponents();
    FormCreate();
}

TfrmKivora::~TfrmKivora() = default;

void TfrmKivora::BuildAudioComponents()
{
    MP3In1 = std::make_unique<audio::TMP3In>();
    WaveIn1 = std::make_unique<audio::TWaveIn>();
    WMIn1 = std::make_unique<audio::TWMIn>();
    WMStreamedIn1 = std::make_unique<audio::TWMStreamedIn>();
    DXAudioOut1 = std::make_unique<audio::TDXAudioOut>();
    DSAudioOutRadio = std::make_unique<audio::TDSAudioOut>();

    // Both inputs get the same settings: no looping, EndSample -1, and mono-or-stereo output.
    for (audio::TWMIn* in : { static_cast<audio::TWMIn*>(MP3In1.get()), WMIn1.get() }) {
        in->Loop = false;
        in->EndSample = -1;
        in->SetHighPrecision(false);
        in->SetOutputChannels(audio::TChannelsNumber::cnMonoOrStereo);
    }
    WaveIn1->Loop = false;
    WaveIn1->EndSample = -1;

    // The radio's stream input loops and can use HTTP, TCP or UDP. MaxWaitMilliseconds bounds its
    // wait at 10000.
    WMStreamedIn1->Loop = true;
    WMStreamedIn1->SetBufferingTime(4);
    WMStreamedIn1->EnableHTTP = true;
    WMStreamedIn1->EnableTCP = true;
    WMStreamedIn1->EnableUDP = true;
    WMStreamedIn1->MaxWaitMilliseconds = 10000;
    WMStreamedIn1->ProxyPort = 0;
    WMStreamedIn1->StretchFactor = 1.0f;

    DXAudioOut1->DeviceNumber = 0;
    DXAudioOut1->Latency = 100;
    DXAudioOut1->PrefetchData = true;
    DXAudioOut1->PollingInterval = 100;
    DXAudioOut1->SetFramesInBuffer(24576);
    DXAudioOut1->SpeedFactor = 1.0f;
    // The callback captures this. The output is a member of the window, so it goes away with the
    // window.
    DXAudioOut1->OnDone = [this](audio::TComponent*) { DXAudioOut1Done(); };
    BuildNextSongInputs();

    // The radio output reads the stream input and nothing else. The music output gets no input
    // here.
    DSAudioOutRadio->SetInput(WMStreamedIn1.get());
    DSAudioOutRadio->DeviceNumber = 0;
    DSAudioOutRadio->Calibrate = false;
    DSAudioOutRadio->SetLatency(100);
    DSAudioOutRadio->SpeedFactor = 1.0f;
}

void TfrmKivora::BuildControls()
{
    // Every control is a child of pnBackimg. Siblings created later are drawn above earlier ones,
    // so imgBack, made first, lies under everything.
    pnBackimg = new BackdropPanel(this);

    imgBack = new TImageBox(pnBackimg);
    imgBack->SetFit({ .stretch = true, .proportional = true, .center = true });

    imgMusic = MakeImage(pnBackimg, QStringLiteral(":/main/music.svg"));
    imgAlbumArt = new TImageBox(pnBackimg);
    imgAlbumArt->SetAutoSize(true);
    imgAlbumArt->SetFit({ .center = true });
    LogoImg = MakeImage(pnBackimg, QStringLiteral(":/main/logo.svg"));
    LogoImg->SetHandCursor(true);
    connect(LogoImg, &TImageBox::Clicked, this, &TfrmKivora::LogoImgClick);

    // The clock label. Its caption is replaced by the time as soon as FormCreate starts Timer1.
    sLabelFXTime = new TsLabelFX(pnBackimg);
    sLabelFXTime->SetFontFace(QStringLiteral("Tahoma"));
    sLabelFXTime->SetPixelSize(13);
    sLabelFXTime->SetTextColor(Qt::white);
    sLabelFXTime->SetShadowColor(QColor(0, 0, 0, 200));
    sLabelFXTime->SetCaption(QString::fromUtf8("시계"));
    sLabelFXTime->move(20, 17);

    // The "off" label. Clicking it asks the exit question.
    sLabelFXOFF = new TsLabelFX(pnBackimg);
    sLabelFXOFF->SetFontFace(QStringLiteral("Tahoma"));
    sLabelFXOFF->SetPixelSize(13);
    sLabelFXOFF->SetTextColor(Qt::white);
    sLabelFXOFF->SetShadowColor(QColor(0, 0, 0, 200));
    sLabelFXOFF->SetCaption(QStringLiteral("off"));
    sLabelFXOFF->SetHandCursor(true);
    sLabelFXOFF->setToolTip(QString::fromUtf8("프로그램에서 나가기"));
    connect(sLabelFXOFF, &TsLabelFX::Clicked, this, &TfrmKivora::sLabelFXOFFClick);

    imgPhoto = MakeImage(pnBackimg, QStringLiteral(":/main/photo.svg"));
    imgRadio = MakeImage(pnBackimg, QStringLiteral(":/main/radio.svg"));
    AdvReflectionImage1 = new toolkit::TReflectionImage(pnBackimg);

    imgBlock = MakeImage(pnBackimg, QStringLiteral(":/main/block.svg"));
    // Not auto-sized: it is stretched over the rectangle that FormActivate and ApplyScreenMode
    // give it.
    imgBlock->SetAutoSize(false);
    imgBlock->SetFit({ .stretch = true });
    imgRepeatAllShuffle = MakeImage(pnBackimg, QStringLiteral(":/main/repeat_shuffle.svg"), kIconSize);
    imgRepeatAllNormal = MakeImage(pnBackimg, QStringLiteral(":/main/repeat_all.svg"), kIconSize);
    imgRepeatOne = MakeImage(pnBackimg, QStringLiteral(":/main/repeat_one.svg"), kIconSize);
    imgPause = MakeImage(pnBackimg, QStringLiteral(":/main/pause.svg"), kIconSize);
    imgPlay = MakeImage(pnBackimg, QStringLiteral(":/main/play.svg"), kIconSize);

    sLabelFXWaiting = new TsLabelFX(pnBackimg);
    sLabelFXWaiting->SetPixelSize(29);
    sLabelFXWaiting->SetTextColor(Qt::white);
    sLabelFXWaiting->SetShadowColor(QColor(0, 0, 0, 200));

    sLabelFXAudioFile = new TsLabelFX(pnBackimg);
    sLabelFXAudioFile->SetPixelSize(64);
    sLabelFXAudioFile->SetTextColor(Qt::white);
    sLabelFXAudioFile->SetShadowColor(QColor(0, 0, 0, 200));
    sLabelFXAudioFile->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Refreshes the clock once a second. FormCreate starts it only when the additional icons are
    // on.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmKivora::Timer1Timer);

    BuildRadioControls();
}

void TfrmKivora::FormCreate()
{
    // Nothing may flash before the first activation has placed the window.
    setVisible(false);
    // One pixel high and hidden until FormActivate gives the window its monitor's area.
    resize(width(), 1);

    // Every control starts hidden. The settings and the screen modes decide which ones show.
    for (QWidget* w : std::initializer_list<QWidget*> { sLabelFXAudioFile, sLabelFXWaiting, imgPlay, imgPause, imgMusic,
                                                        imgRadio, imgPhoto, imgBlock, imgRepeatAllShuffle,
                                                        imgRepeatAllNormal, imgRepeatOne, imgAlbumArt, sLabelFXTime,
                                                        sLabelFXOFF, AdvReflectionImage1 })
        w->hide();
    Timer1->stop();
    pnBackimg->setGeometry(rect());

    ScreenMode = 0;
    LastMenuChoice = 1;

    // The paths come first: the settings file and the user folder are found from appFolder_, and
    // the settings and the home network are loaded after them.
    InitAppPaths(appFolder_);
    LoadSettings();
    config::LoadHomeNetwork();

    const QString background = Settings.BackgroundImageFile.Get();
    // The folder of the saved background picture, or empty when none was saved.
    LastBackgroundFolder = background.isEmpty() ? QString() : text::ParentFolder(background);

    // BackdropPanel paints from the Window colour of the palette it inherits, so the menu colour
    // becomes the screen colour.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toolkit::FromColorRef(Settings.MenuColor));
    setPalette(pal);
    setAutoFillBackground(true);

    if (Settings.ShowAdditionalIcons != 0) {
        sLabelFXTime->show();
        // Called once at once, so the clock shows the time at start and not only after the first
        // tick.
        Timer1Timer();
        Timer1->start();
        sLabelFXOFF->show();
    }

    const QString face = Settings.FontName.Get();
    sLabelFXAudioFile->SetFontFace(face);
    sLabelFXAudioFile->SetPointSize(Settings.FontSize);
    sLabelFXWaiting->SetFontFace(face);
    // Its caption comes with its face: measuring it in another face first
    // would load a font for nothing.
    sLabelFXWaiting->SetCaption(QString::fromUtf8("인터넷에 연결하고 있으니 잠시 기다리세요..."));

    MusicPlaying = false;
    RadioPlaying = false;
    PhotosOverMusic = false;

    LoadBackground();

    // The volume levels come from the device and not from the settings.
    ReadWaveVolume();
    VolumeLevel.Left = WaveLevelLeft;
    VolumeLevel.Right = WaveLevelRight;

    // ShowRepeatIcon writes this value back to the settings.
    RepeatMode = Settings.AudioRepeatMode;

    if (Settings.StopScreenSaver != 0)
        SwitchScreenSaverOff();

    // Read once. FormActivate starts the version check only when the connection was there at
    // start.
    ConnectedAtStart = IsConnected();

    FillMonitorTable();
}

// The window's geometry is set only when it differs from the monitor area, so an activation that
// changes nothing moves nothing. The native window is created when it does not exist yet, because
// setScreen needs windowHandle(); the screen is chosen before setGeometry so the window lands on
// that monitor.
void TfrmKivora::FormActivate()
{
    const TMonitor m = MonitorFor(Settings.StartScreen);
    const QRect area(m.Left - 1, 0, m.Width, m.Height);
    if (geometry() != area) {
        if (QScreen* screen = QGuiApplication::screenAt(area.center())) {
            if (!windowHandle())
                create();
            windowHandle()->setScreen(screen);
        }
        setGeometry(area);
    }
    if (!isVisible())
        showFullScreen();

    // Centred again on every activation, because the window size is final only now.
    LogoImg->move(shell::CenteredIn(pnBackimg->size(), LogoImg->size()));
    for (TImageBox* img : { imgMusic, imgRadio, imgPhoto })
        img->move(shell::CenteredIn(size(), img->size()));
    // The strip spans the monitor width and is sized from the window height and the play icon's
    // height.
    imgBlock->setGeometry(shell::TransportStrip(m.Width, height(), imgPlay->height()));
    sLabelFXWaiting->move(shell::CenteredIn(size(), sLabelFXWaiting->size()));
    // 20 px from the right edge, at the same top (17) as the clock on the left.
    sLabelFXOFF->move(width() - sLabelFXOFF->width() - 20, 17);

    // Everything above runs on each activation; the version check below runs once.
    if (activatedBefore_)
        return;
    activatedBefore_ = true;
    // The version check runs beside the screen, which is up and answering
    // keys while it waits; its news waits for any dialog that is open.
    if (ConnectedAtStart && IsOn(Settings.CheckVersionAtStart))
        feeds::StartVersionCheck(this, [this](const QString& message) { ShowTouchMessage(message); });
}

void TfrmKivora::resizeEvent(QResizeEvent* e)
{
    // Keeps the panel, and the background picture on it, filling the whole window.
    pnBackimg->setGeometry(rect());
    imgBack->setGeometry(pnBackimg->rect());
    Form::resizeEvent(e);
}

void TfrmKivora::Timer1Timer()
{
    sLabelFXTime->SetCaption(text::MainClockText(QTime::currentTime()));
}

// Shows background.jpg from the user folder, or a cleared picture when it is missing. The picture
// box is shown in both cases. Modes 1 to 3 choose the fit; with any other value the fit set
// earlier stays.
void TfrmKivora::LoadBackground()
{
    const QString file = UserFolder + QStringLiteral("/background.jpg");
    if (QFileInfo::exists(file)) {
        imgBack->LoadFromFile(file);
        switch (Settings.BackgroundImageMode) {
        case 1: imgBack->SetFit({ .stretch = false, .proportional = true, .center = true }); break;
        case 2: imgBack->SetFit({ .stretch = true, .proportional = true, .center = true }); break;
        case 3: imgBack->SetFit({ .stretch = true, .proportional = false, .center = true }); break;
        default: break; // the fit last set stays
        }
    } else {
        imgBack->Clear();
    }
    imgBack->show();
}

bool TfrmKivora::ChangeBackground(const QString& file)
{
    const QString target = UserFolder + QStringLiteral("/background.jpg");
    // Copy next to the target and rename it into place, so a failed copy
    // keeps the old picture whole.
    const QString partial = target + QStringLiteral(".part");
    // Removes a partial copy left by an earlier failed attempt before writing a new one.
    QFile::remove(partial);
    // Read as every picture the user hands over: a FIFO or a device under a
    // picture's name is refused instead of being waited for or copied for ever.
    const base::UserFileBytes picture = base::ReadUserFile(file, base::MaxPictureFileBytes);
    QFile out(partial);
    // The chain stops at the first failure. Comparing the written count with the size catches a
    // short write, and the comma operator closes the file before rename replaces the target.
    const bool copied = picture.Ok() && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write(picture.Bytes) == picture.Bytes.size() && out.flush()
        && (out.close(), ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) == 0);
    // On any failure the old background.jpg is untouched: only the partial file is removed.
    if (!copied) {
        QFile::remove(partial);
        ShowTouchMessage(QString::fromUtf8("배경 이미지를 복사할 수 없습니다!"));
        return false;
    }
    imgBack->Clear();
    imgBack->LoadFromFile(target);
    LastBackgroundFolder = text::ParentFolder(file);
    // Only the first 250 characters are kept, so a 300-character path is stored cut short.
    Settings.BackgroundImageFile.Set(file.left(250));
    return true;
}

// Shows the icon for modes 1 to 3 and does not hide the other two; any other value shows none. The
// mode is written to the settings in every case.
void TfrmKivora::ShowRepeatIcon()
{
    switch (RepeatMode) {
    case 1: imgRepeatOne->show(); break;
    case 2: imgRepeatAllNormal->show(); break;
    case 3: imgRepeatAllShuffle->show(); break;
    default: break;
    }
    qCDebug(lcShell) << "repeat mode" << RepeatMode;
    Settings.AudioRepeatMode = RepeatMode;
}

void TfrmKivora::HideModePictures()
{
    for (QWidget* w : std::initializer_list<QWidget*> { imgPlay, imgPause, imgMusic, imgRadio, imgPhoto })
        w->hide();
}

void TfrmKivora::StopMusicOutputAndWait() { DXAudioOut1->Stop(false); }

void TfrmKivora::StopRadioOutput()
{
    // Reconnection is dropped before the output stops, so a planned reconnect cannot bring the
    // channel back afterwards.
    DropRadioChannel();
    DSAudioOutRadio->Stop(true);
}

void TfrmKivora::SetScreenMode(int mode)
{
    const int before = ScreenMode;
    ApplyScreenMode(mode);
    // Logged only when the mode really changed.
    if (ScreenMode != before)
        qCDebug(lcShell) << "screen mode" << ScreenMode;
}

void TfrmKivora::ApplyScreenMode(int mode)
{
    switch (mode) {
    case 0:
        // Leaving video or photos restores the logo. No output is stopped here.
        if (ScreenMode == 1 || ScreenMode == 3) {
            LogoImg->show();
            HideModePictures();
            if (ScreenMode == 3)
                PhotosOverMusic = false;
            ScreenMode = 0;
        } else if (ScreenMode == 0 || ScreenMode == 2 || ScreenMode == 4) {
            // Photos shown over music: PhotoCommand's SetScreenMode(3) only set this flag and left
            // the mode at 2, so its SetScreenMode(0) only clears it. The music plays on and music
            // mode stays.
            if (PhotosOverMusic) {
                PhotosOverMusic = false;
                return;
            }
            // Mode 4 stops the radio. Idle and music stop the music output, which also ends music
            // heard over the idle screen.
            if (ScreenMode == 4)
                StopRadioOutput();
            else
                StopMusicOutputAndWait();
            sLabelFXAudioFile->hide();
            sLabelFXStreamTitle->hide();
            LogoImg->show();
            HideModePictures();
            for (QWidget* w : std::initializer_list<QWidget*> { imgAlbumArt, AdvReflectionImage1, imgBlock,
                                                                sLabelFXWaiting, imgRepeatOne, imgRepeatAllNormal,
                                                                imgRepeatAllShuffle })
                w->hide();
            ScreenMode = 0;
        }
        break;
    case 1:
        // Video stops the music output and hides the music, photo, radio and repeat pictures.
        StopMusicOutputAndWait();
        LogoImg->show();
        for (QWidget* w : std::initializer_list<QWidget*> { imgBlock, sLabelFXAudioFile, imgMusic, imgPhoto, imgRadio,
                                                            imgRepeatOne, imgRepeatAllNormal, imgRepeatAllShuffle })
            w->hide();
        ScreenMode = 1;
        break;
    case 2: {
        LogoImg->hide();
        imgRadio->hide();
        imgPhoto->hide();
        // The music picture gives way only when album art is on.
        if (Settings.ShowAlbumArt != 0)
            imgMusic->hide();
        ScreenMode = 2;
        PhotosOverMusic = false;
        // Only the strip's top and height are applied; imgBlock keeps its x and width. The song
        // title is then placed from that strip.
        const QRect strip = shell::TransportStrip(imgBlock->width(), height(), imgPlay->height());
        imgBlock->setGeometry(imgBlock->x(), strip.top(), imgBlock->width(), strip.height());
        sLabelFXAudioFile->move(sLabelFXAudioFile->x(), shell::NowPlayingTop(strip, sLabelFXAudioFile->height()));
        ShowRepeatIcon();
        break;
    }
    case 3:
        // Photo mode is entered only from idle. From music it only marks the show, and from video
        // or radio nothing changes.
        if (ScreenMode == 0) {
            LogoImg->hide();
            imgPhoto->show();
            ScreenMode = 3;
            PhotosOverMusic = false;
        } else if (ScreenMode == 2) {
            PhotosOverMusic = true;
        }
        break;
    case 4:
        // Radio hides the logo, play, pause, music and photo pictures, shows the radio picture,
        // and clears any photo show over music.
        for (QWidget* w : std::initializer_list<QWidget*> { LogoImg, imgPlay, imgPause, imgMusic })
            w->hide();
        imgRadio->show();
        for (QWidget* w : std::initializer_list<QWidget*> { imgPhoto, imgRepeatOne, imgRepeatAllNormal,
                                                            imgRepeatAllShuffle })
            w->hide();
        ScreenMode = 4;
        PhotosOverMusic = false;
        break;
    default:
        break;
    }
}
