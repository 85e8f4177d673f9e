// The internet radio: radio mode, the channel list, the connection and the
// strip with the channel's name and the station's current title.
#include "audio/engine/AuException.h"
#include "audio/engine/DSAudioOut.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/radio/RadioTuner.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Connection.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/RadioLayout.h"
#include "shell/RadioLog.h"
#include "shell/ShellState.h"
#include "text/ShownText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcRadio, "kivora.shell", QtWarningMsg)

// How long a playing channel gets to stop before the next one connects.
constexpr std::chrono::milliseconds kChannelStopBound(2000);

// Keys held beyond this while a channel connects are a flood and are dropped.
constexpr std::size_t kMostHeldKeys = 8;

// Clicks while a channel connects are dropped: the logo or the close text
// would run their command inside the wait. It stays installed for the whole
// run and is only switched: installing an application filter from inside a
// key's handling makes Qt hand that same key to the next filter again.
class ClickBlocker : public QObject {
public:
    using QObject::QObject;
    bool blocking = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (!blocking)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

// Runs `work` on a thread of its own while this thread keeps painting,
// serving its timers and taking keys: the main screen's key handler holds
// them or gives the connection up, so none of them starts a command here.
template <class Work>
void RunBesideTheScreen(ClickBlocker& clicks, Work work)
{
    std::atomic<bool> done {false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        work();
        done = true;
    }));
    clicks.blocking = true;
    thread->start();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread->wait(QDeadlineTimer(10));
    }
    thread->wait();
    clicks.blocking = false;
}

} // namespace

void TfrmKivora::BuildRadioControls()
{
    radioClickBlocker_ = new ClickBlocker(this);
    qApp->installEventFilter(radioClickBlocker_);
    sLabelFXStreamTitle = new toolkit::TsLabelFX(pnBackimg);
    // A shade softer than the channel name above it.
    sLabelFXStreamTitle->SetTextColor(QColor(0xD8, 0xD8, 0xD8));
    sLabelFXStreamTitle->SetShadowColor(QColor(0, 0, 0, 200));
    sLabelFXStreamTitle->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sLabelFXStreamTitle->hide();

    RadioTitleTimer = new QTimer(this);
    RadioTitleTimer->setInterval(500);
    connect(RadioTitleTimer, &QTimer::timeout, this, &TfrmKivora::RadioTitleTimerTimer);
}

void TfrmKivora::RadioCommand()
{
    if (radioConnecting_)
        return;
    SetScreenMode(4);
    StartRadio();
}

void TfrmKivora::StartRadio(bool lastChannel)
{
    // The one stream input takes one connection at a time.
    if (radioConnecting_) {
        qCInfo(lcRadio) << "a channel is connecting already; the radio does not start again";
        return;
    }
    // Looked at each time: a box that started before its network came up
    // has the radio as soon as the network is there.
    if (!IsConnected()) {
        imgBlock->hide();
        sLabelFXWaiting->hide();
        sLabelFXAudioFile->hide();
        sLabelFXStreamTitle->hide();
        RadioPlaying = false;
        ShowTouchMessage(QString::fromUtf8("인터넷에 연결하지 않았습니다!"));
        return;
    }

    FolderFiles.Chosen = false;
    if (lastChannel) {
        FolderFiles.ResultName = lastChannelName_;
        FolderFiles.ResultUrl = lastChannelUrl_;
        FolderFiles.Chosen = !lastChannelUrl_.isEmpty();
    } else if (frmTouchFolderFiles) {
        const TMonitor& m = MonitorFor(Settings.StartScreen);
        FolderFiles.StartFolder.clear();
        FolderFiles.ShowFolders = false;
        FolderFiles.ListFile = UserFolder + QStringLiteral("/radio.lst");
        FolderFiles.AskBackground = 0;
        FolderFiles.FontName = Settings.FontName.Get();
        FolderFiles.FontSize = Settings.FontSize;
        FolderFiles.FontColor = Settings.FontColor;
        FolderFiles.MenuColor = Settings.MenuColor;
        FolderFiles.Alpha = IsOn(Settings.Transparency) ? 180 : 255;
        FolderFiles.Title = QString::fromUtf8("인터넷 라디오 채널");
        FolderFiles.BrowseMode = 3;
        FolderFiles.MonitorLeft = m.Left;
        FolderFiles.MonitorWidth = m.Width;
        FolderFiles.MonitorHeight = m.Height;
        frmTouchFolderFiles->hide();
        frmTouchFolderFiles->SetAlphaBlend(0);
        frmTouchFolderFiles->ShowModal();
    }
    if (!FolderFiles.Chosen) {
        // A channel that plays, or is being brought back, goes on.
        if (!RadioPlaying && !radioChannelKept_)
            SetScreenMode(0);
        return;
    }

    ListView1.Clear();
    // The channel that plays stops before the next one connects: the output
    // cannot start again while it runs.
    RadioTitleTimer->stop();
    sLabelFXStreamTitle->hide();
    DropRadioChannel();
    if (!DSAudioOutRadio->StopWithin(kChannelStopBound)) {
        // Its thread still reads the stream input: the new channel must not
        // touch that input, and the busy output could not start anyway.
        RadioPlaying = false;
        ShowTouchMessage(FolderFiles.ResultName + QChar(13) + QString::fromUtf8("지금은 연결할 수 없습니다."));
        return;
    }

    sLabelFXWaiting->show();
    const QRect strip = shell::RadioStrip(width(), imgRadio->geometry(), sLabelFXWaiting->height());
    imgBlock->setGeometry(strip);
    sLabelFXWaiting->move(sLabelFXWaiting->x(), strip.top() + (strip.height() - sLabelFXWaiting->height()) / 2);
    imgBlock->show();
    sLabelFXWaiting->raise();
    sLabelFXAudioFile->hide();
    // The waiting text is on the screen before the connection begins.
    repaint();
    QCoreApplication::processEvents();

    bool ok = false;
    const QString url = FolderFiles.ResultUrl;
    const base::CancelToken giveUp;
    radioGiveUp_ = giveUp;
    heldKeys_.clear();
    radioConnecting_ = true;
    qCInfo(lcStation) << "connecting:" << FolderFiles.ResultName << url;
    RunBesideTheScreen(*static_cast<ClickBlocker*>(radioClickBlocker_), [&] { ok = audio::radio::TuneStreamInput(*WMStreamedIn1, url, giveUp); });
    radioConnecting_ = false;
    // The keys held meanwhile act once this command is over.
    const auto replay = qScopeGuard([this] { ReplayHeldKeys(); });
    if (Ending())
        return;
    if (giveUp.Cancelled()) {
        // The screen went idle when the user left; a connection that made it
        // all the same must not start playing now.
        WMStreamedIn1->CloseFile();
        NowPlaying.clear();
        RadioPlaying = false;
        qCInfo(lcStation) << "connection given up by the user:" << url;
        return;
    }

    if (ok) {
        SetScreenMode(4);
        NowPlaying = FolderFiles.ResultName;
        try {
            DSAudioOutRadio->Run();
            sLabelFXWaiting->hide();
            RadioPlaying = true;
            lastHeard_ = Heard::Radio;
            lastChannelName_ = FolderFiles.ResultName;
            lastChannelUrl_ = url;
            ShowRadioNowPlaying();
            RadioTitleTimer->start();
            qCInfo(lcStation) << "playing:" << FolderFiles.ResultName << WMStreamedIn1->FileName();
            KeepRadioChannel(FolderFiles.ResultName, url);
        } catch (const audio::EAuException&) {
            RadioPlaying = false;
            NowPlaying += QChar(13) + QString::fromUtf8("지금은 연결할 수 없습니다.");
            ShowTouchMessage(NowPlaying);
        }
    } else {
        // "Connecting, please wait" must not stand under the message that
        // says the connection failed.
        sLabelFXWaiting->hide();
        imgBlock->hide();
        qCInfo(lcStation) << "no stream:" << FolderFiles.ResultName << url;
        ShowTouchMessage(QString::fromUtf8("지금은 방송을 하지 않거나 연결할 수 없습니다!"));
        NowPlaying.clear();
        SetScreenMode(0);
        RadioPlaying = false;
    }
}

void TfrmKivora::KeyWhileConnecting(int key, Qt::KeyboardModifiers shift)
{
    if (key == vk::Escape || key == vk::BrowserBack || key == vk::MediaStop) {
        GiveUpRadioConnection();
        return;
    }
    if (heldKeys_.size() >= kMostHeldKeys) {
        qCInfo(lcRadio) << "key dropped while a channel connects, too many waiting:" << key;
        return;
    }
    heldKeys_.push_back({ key, shift });
}

void TfrmKivora::GiveUpRadioConnection()
{
    if (!radioConnecting_ || radioGiveUp_.Cancelled())
        return;
    qCInfo(lcRadio) << "connection given up";
    radioGiveUp_.Cancel();
    // Leaving drops what was typed ahead of it.
    heldKeys_.clear();
    LoadBackground();
    SetScreenMode(0);
}

void TfrmKivora::ReplayHeldKeys()
{
    // One call each, in order: a key that opens a dialog runs its modal loop,
    // and the keys after it go to that dialog as typed keys would.
    for (const HeldKey& held : std::exchange(heldKeys_, {})) {
        QMetaObject::invokeMethod(this, [this, held] { KeyWindow(*this)->PressKey(held.Key, held.Shift); },
                                  Qt::QueuedConnection);
    }
}

void TfrmKivora::ShowRadioNowPlaying()
{
    // The name as the music player shows it in radio mode (shortened to the
    // screen's width, centred in the strip), then the station's title under it.
    const QRect strip = shell::RadioStrip(width(), imgRadio->geometry(), sLabelFXWaiting->height());
    imgBlock->setGeometry(strip);
    imgBlock->show();
    ShowNowPlaying();
    sLabelFXAudioFile->raise();
    const QString title = DSAudioOutRadio->Playing ? WMStreamedIn1->StreamTitle() : QString();
    if (title.isEmpty()) {
        sLabelFXStreamTitle->hide();
        return;
    }
    sLabelFXStreamTitle->SetFontFace(Settings.FontName.Get());
    sLabelFXStreamTitle->SetPointSize(std::max(10, Settings.FontSize * 6 / 10));
    const QFontMetrics metrics(sLabelFXStreamTitle->font());
    sLabelFXStreamTitle->SetCaption(metrics.elidedText(text::ShownText(title), Qt::ElideRight, width() - 2 * 40));
    radioTitle_ = title;
    const shell::RadioTextPlaces places =
        shell::PlaceRadioTexts(width(), strip, sLabelFXAudioFile->size(), sLabelFXStreamTitle->size());
    imgBlock->setGeometry(places.Strip);
    sLabelFXAudioFile->move(places.Name);
    sLabelFXStreamTitle->move(places.Title);
    sLabelFXStreamTitle->show();
    sLabelFXStreamTitle->raise();
}

void TfrmKivora::RadioTitleTimerTimer()
{
    // The notice of a channel being brought back stands where the title was.
    if (radioReconnecting_)
        return;
    // Music mode over a playing channel, idle, or a stream that has ended:
    // the title belongs to none of them.
    if (ScreenMode != 4 || !DSAudioOutRadio->Playing) {
        RadioTitleTimer->stop();
        sLabelFXStreamTitle->hide();
        return;
    }
    const QString title = WMStreamedIn1->StreamTitle();
    const bool shown = sLabelFXStreamTitle->isVisible();
    if (title.isEmpty() ? shown : (!shown || title != radioTitle_))
        ShowRadioNowPlaying();
}
