// A chosen channel that goes silent (the station ended its stream, the
// connection broke or nothing came for the input's wait) is connected again
// with growing waits, while a notice under its name says so, until it plays
// or has been silent too long.
#include "audio/engine/AuException.h"
#include "audio/engine/DSAudioOut.h"
#include "audio/engine/WMStreamedIn.h"
#include "audio/radio/RadioTuner.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/RadioLayout.h"
#include "shell/RadioLog.h"
#include "shell/ShellState.h"

#include <QTimer>

Q_LOGGING_CATEGORY(lcStation, "kivora.radio", QtInfoMsg)

namespace {

// How often a playing channel is looked at for having gone silent.
constexpr int kWatchMs = 250;

// How long a channel that stopped playing gets to release its device.
constexpr std::chrono::milliseconds kOutputEndBound(2000);

const char* const kReconnectNotice = "방송이 끊겼습니다. 다시 연결합니다...";
const char* const kStationGone = "지금은 방송을 하지 않거나 연결할 수 없습니다!";

} // namespace

void TfrmKivora::KeepRadioChannel(const QString& name, const QString& url)
{
    if (!radioWatch_) {
        radioWatch_ = new QTimer(this);
        radioWatch_->setInterval(kWatchMs);
        connect(radioWatch_, &QTimer::timeout, this, &TfrmKivora::WatchRadio);
        radioRetry_ = new QTimer(this);
        radioRetry_->setSingleShot(true);
        connect(radioRetry_, &QTimer::timeout, this, &TfrmKivora::TryRadioAgain);
    }
    radioChannelName_ = name;
    radioChannelUrl_ = url;
    radioChannelKept_ = true;
    radioReconnecting_ = false;
    radioWatch_->start();
}

void TfrmKivora::DropRadioChannel()
{
    if (radioChannelKept_)
        qCInfo(lcStation) << "channel left:" << radioChannelName_;
    radioChannelKept_ = false;
    radioReconnecting_ = false;
    radioAttempt_.End();
    if (radioWatch_) {
        radioWatch_->stop();
        radioRetry_->stop();
    }
}

void TfrmKivora::WatchRadio()
{
    if (!radioChannelKept_ || radioReconnecting_ || DSAudioOutRadio->Playing)
        return;
    // An output stopped on purpose leaves no reason behind; only a stream
    // that ran dry does.
    const QString reason = WMStreamedIn1->EndReason();
    if (reason.isEmpty())
        return;
    RadioWentSilent(reason);
}

void TfrmKivora::RadioWentSilent(const QString& reason)
{
    qCInfo(lcStation) << "stream ended:" << radioChannelName_ << radioChannelUrl_ << "-" << reason;
    radioReconnecting_ = true;
    radioAttempts_ = 0;
    radioSilentFor_.start();
    // Nothing is heard: the player's state says so to the desktop too.
    RadioPlaying = false;
    RadioTitleTimer->stop();
    ShowRadioNotice(QString::fromUtf8(kReconnectNotice));
    radioRetry_->start(audio::radio::WaitBeforeAttempt(radioReconnectPlan_, radioAttempts_));
}

void TfrmKivora::TryRadioAgain()
{
    if (!radioReconnecting_)
        return;
    if (radioSilentFor_.elapsed() >= radioReconnectPlan_.GiveUpAfter.count()) {
        GiveUpSilentRadio();
        return;
    }
    ++radioAttempts_;
    // The playback that ran dry has ended; its thread lets go of the input.
    // One that does not in time still reads it: the attempt waits its turn.
    if (!DSAudioOutRadio->StopWithin(kOutputEndBound)) {
        qCInfo(lcStation) << "the radio output has not let go of the stream yet";
        radioRetry_->start(audio::radio::WaitBeforeAttempt(radioReconnectPlan_, radioAttempts_));
        return;
    }
    qCInfo(lcStation) << "connecting again, attempt" << radioAttempts_ << ":" << radioChannelName_ << radioChannelUrl_;
    audio::TWMStreamedIn* input = WMStreamedIn1.get();
    const QString url = radioChannelUrl_;
    radioAttempt_.Start([input, url](const base::CancelToken& giveUp) { return audio::radio::TuneStreamInput(*input, url, giveUp); },
                        this, [this](bool ok) { RadioAttemptEnded(ok); });
}

void TfrmKivora::RadioAttemptEnded(bool ok)
{
    if (!radioReconnecting_ || Ending())
        return;
    if (ok) {
        try {
            DSAudioOutRadio->Run();
            qCInfo(lcStation) << "playing again:" << radioChannelName_ << "after" << radioSilentFor_.elapsed() << "ms";
            radioReconnecting_ = false;
            RadioPlaying = true;
            sLabelFXStreamTitle->SetCaption(QString());
            if (ScreenMode == 4) {
                sLabelFXStreamTitle->hide();
                ShowRadioNowPlaying();
                RadioTitleTimer->start();
            }
            return;
        } catch (const audio::EAuException& e) {
            qCInfo(lcStation) << "the radio output did not start:" << e.what();
        }
    } else {
        qCInfo(lcStation) << "no answer yet:" << radioChannelUrl_;
    }
    WMStreamedIn1->CloseFile();
    const auto wait = audio::radio::WaitBeforeAttempt(radioReconnectPlan_, radioAttempts_);
    const qint64 left = radioReconnectPlan_.GiveUpAfter.count() - radioSilentFor_.elapsed();
    radioRetry_->start(std::max<qint64>(0, std::min<qint64>(wait.count(), left)));
}

void TfrmKivora::GiveUpSilentRadio()
{
    qCInfo(lcStation) << "given up after" << radioSilentFor_.elapsed() << "ms of silence:" << radioChannelName_
                      << radioChannelUrl_;
    DropRadioChannel();
    WMStreamedIn1->CloseFile();
    RadioPlaying = false;
    // The failure is told where the channel was shown; over music or
    // another screen the radio only stops.
    if (ScreenMode == 4) {
        sLabelFXStreamTitle->hide();
        sLabelFXWaiting->hide();
        NowPlaying.clear();
        SetScreenMode(0);
        ShowTouchMessage(QString::fromUtf8(kStationGone));
    }
}

void TfrmKivora::ShowRadioNotice(const QString& notice)
{
    if (ScreenMode != 4)
        return;
    // In the place of the station's title, under the channel's name.
    sLabelFXStreamTitle->SetFontFace(Settings.FontName.Get());
    sLabelFXStreamTitle->SetPointSize(std::max(10, Settings.FontSize * 6 / 10));
    sLabelFXStreamTitle->SetCaption(notice);
    radioTitle_.clear();
    const QRect strip = shell::RadioStrip(width(), imgRadio->geometry(), sLabelFXWaiting->height());
    const shell::RadioTextPlaces places =
        shell::PlaceRadioTexts(width(), strip, sLabelFXAudioFile->size(), sLabelFXStreamTitle->size());
    imgBlock->setGeometry(places.Strip);
    imgBlock->show();
    sLabelFXAudioFile->move(places.Name);
    sLabelFXAudioFile->show();
    sLabelFXAudioFile->raise();
    sLabelFXStreamTitle->move(places.Title);
    sLabelFXStreamTitle->show();
    sLabelFXStreamTitle->raise();
}
