// The internet radio: radio mode, the channel list, the connection and the
// strip with the channel's name and the station's current title.
#include "audio/engine/AuException.h"
#include "audio/engine/DSAudioOut.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/radio/RadioTuner.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Monitors.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/RadioLayout.h"
#include "shell/ShellState.h"
#include "text/ShownText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

// How long a playing channel gets to stop before the next one connects.
constexpr std::chrono::milliseconds kChannelStopBound(2000);

// Runs `work` on a thread of its own while this thread keeps painting and
// serving its timers; keys and clicks wait until the work is done, so none
// of them can start a second connection or leave radio mode halfway.
template <class Work>
void RunBesideTheScreen(Work work)
{
    std::atomic<bool> done {false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        work();
        done = true;
    }));
    thread->start();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        thread->wait(QDeadlineTimer(10));
    }
    thread->wait();
}

} // namespace

void TfrmKivora::BuildRadioControls()
{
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
    SetScreenMode(4);
    StartRadio();
}

void TfrmKivora::StartRadio()
{
    if (!ConnectedAtStart) {
        imgBlock->hide();
        sLabelFXWaiting->hide();
        sLabelFXAudioFile->hide();
        sLabelFXStreamTitle->hide();
        RadioPlaying = false;
        ShowTouchMessage(QString::fromUtf8("인터넷에 연결하지 않았습니다!"));
        return;
    }

    FolderFiles.Chosen = false;
    if (frmTouchFolderFiles) {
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
        if (!RadioPlaying)
            SetScreenMode(0);
        return;
    }

    ListView1.Clear();
    // The channel that plays stops before the next one connects: the output
    // cannot start again while it runs.
    RadioTitleTimer->stop();
    sLabelFXStreamTitle->hide();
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
    RunBesideTheScreen([&] { ok = audio::radio::TuneStreamInput(*WMStreamedIn1, url); });
    if (Ending())
        return;

    if (ok) {
        SetScreenMode(4);
        NowPlaying = FolderFiles.ResultName;
        try {
            DSAudioOutRadio->Run();
            sLabelFXWaiting->hide();
            RadioPlaying = true;
            ShowRadioNowPlaying();
            RadioTitleTimer->start();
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
        ShowTouchMessage(QString::fromUtf8("지금은 방송을 하지 않거나 연결할 수 없습니다!"));
        NowPlaying.clear();
        SetScreenMode(0);
        RadioPlaying = false;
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
