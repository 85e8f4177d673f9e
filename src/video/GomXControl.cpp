#include "video/GomXControl.h"

#include "audio/engine/device/WaveVolume.h"
#include "base/FileNames.h"
#include "video/MpvRenderView.h"
#include "video/SamiCues.h"
#include "video/SubtitleFile.h"
#include "video/SubtitleSearch.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTimer>

#include <atomic>
#include <utility>
#include <clocale>
#include <cmath>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcVideo, "kivora.video", QtWarningMsg)

std::atomic<bool> forceNullVideo { false };

// Whether the render API can be used: a GL context must be possible on a
// real display. The offscreen platform counts as headless.
bool OpenGlAvailable()
{
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        surface.create();
        if (!context.makeCurrent(&surface))
            return false;
        context.doneCurrent();
        return true;
    }();
    return available;
}

// mpv reads a bare name with a colon as a protocol; a file is handed over
// by its absolute path, in the bytes the file system names it by.
QByteArray PlayerPath(const QString& path)
{
    // A video of a media server is opened by its address.
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return path.toUtf8();
    if (path.startsWith(QLatin1Char('/')))
        return base::NativeName(path);
    return base::NativeName(QDir::currentPath() + QLatin1Char('/') + path);
}

const QString NoticeCannotPlay = QString::fromUtf8("이 파일은 재생할 수 없습니다.");
const QString NoticeNoPlayer = QString::fromUtf8("동영상 플레이어를 불러올 수 없습니다.");

// mpv's volume is cubic: a level of 100 * cbrt(f) scales samples by f, as
// our own outputs do with the software level.
double MpvVolumeFor(TVolumeFactor factor)
{
    const double linear = (factor.Left + factor.Right) / 2.0;
    return 100.0 * std::cbrt(linear < 0 ? 0 : linear);
}

} // namespace

TGomX::TGomX(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    notice_ = new QLabel(this);
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = notice_->font();
    font.setPointSize(36);
    font.setBold(true);
    notice_->setFont(font);
    notice_->hide();

    volumeTimer_ = new QTimer(this);
    volumeTimer_->setInterval(100);
    connect(volumeTimer_, &QTimer::timeout, this, &TGomX::ApplyPlatformVolume);
}

TGomX::~TGomX()
{
    // The render context goes first, with its GL context current.
    delete renderHost_;
    renderHost_ = nullptr;
    renderView_ = nullptr;
    player_.reset();
}

void TGomX::ForceNullVideo(bool force) { forceNullVideo = force; }

bool TGomX::Prepare()
{
    if (prepared_)
        return player_ != nullptr;
    prepared_ = true;
    if (!mpvlib::Load()) {
        ShowNotice(NoticeNoPlayer);
        return false;
    }
    // mpv refuses to start under a locale whose numbers differ from C's.
    std::setlocale(LC_NUMERIC, "C");
    video::MpvHandle handle(mpvlib::mpv_create());
    if (!handle) {
        ShowNotice(NoticeNoPlayer);
        return false;
    }
    const bool renderApi = !forceNullVideo.load() && OpenGlAvailable();
    mpv_handle* h = handle.get();
    const std::vector<std::pair<const char*, const char*>> options {
        { "vo", renderApi ? "libmpv" : "null" },
        // PipeWire is reached through its PulseAudio service or ALSA; a
        // machine without a sound card still plays with real timing.
        { "ao", "pulse,alsa" },
        { "audio-fallback-to-null", "yes" },
        { "audio-client-name", "Kivora" },
        // The end of the video keeps its last picture; the window decides.
        { "keep-open", "yes" },
        { "idle", "yes" },
        // The window handles every key itself.
        { "input-default-bindings", "no" },
        { "input-vo-keyboard", "no" },
        // Of mpv's scripts only its on-screen controller: no helpers for web
        // addresses, statistics or console, and nothing from the user's folder.
        { "osc", "yes" },
        { "ytdl", "no" },
        { "load-stats-overlay", "no" },
        { "load-osd-console", "no" },
        { "load-auto-profiles", "no" },
        { "load-scripts", "no" },
        { "script-opts", "osc-visibility=never,osc-scalewindowed=1.25,osc-scalefullscreen=1.25" },
        // A player of files, not a fetcher: what a video file names (an M3U
        // or HLS playlist under a video's name, a reference to another
        // file) is never opened, on the network or on this machine. mpv
        // opens no reference or playlist entry from a file, and FFmpeg's
        // demuxers, should one try, reach only local protocols.
        { "access-references", "no" },
        { "load-unsafe-playlists", "no" },
        { "demuxer-lavf-o", "protocol_whitelist=file,crypto,data" },
        // Subtitles are only the ones the window names.
        { "sub-auto", "no" },
        // Of the subtitle tracks inside a video, Korean first, then English.
        { "slang", "ko,kor,en,eng" },
        { "osd-level", "1" },
        // Decoding is done on the CPU (mpv's default); probing the GPU
        // decoders' interop at each file only costs time.
        { "gpu-hwdec-interop", "no" },
    };
    for (const auto& [name, value] : options)
        mpvlib::mpv_set_option_string(h, name, value);
    if (mpvlib::mpv_initialize(h) < 0) {
        ShowNotice(NoticeNoPlayer);
        return false;
    }
    player_ = std::move(handle);
    mpvlib::mpv_set_wakeup_callback(
        h,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<TGomX*>(self), &TGomX::DrainEvents, Qt::QueuedConnection);
        },
        this);
    QMetaObject::invokeMethod(this, &TGomX::DrainEvents, Qt::QueuedConnection);

    if (renderApi) {
        renderView_ = new video::MpvRenderView([this] { return Player(); });
        connect(renderView_, &video::MpvRenderView::FramePainted, this, &TGomX::OnFramePainted);
        connect(renderView_, &video::MpvRenderView::Ready, this, [this] {
            if (std::exchange(playWhenReady_, false))
                PlayerPlay();
        });
        renderHost_ = QWidget::createWindowContainer(renderView_, this);
        renderHost_->setFocusPolicy(Qt::NoFocus);
        renderHost_->setGeometry(rect());
        renderHost_->show();
    }
    ApplyUiMode();
    return true;
}

void TGomX::SetUrl(const QString& url)
{
    url_ = url;
    if (url_.isEmpty())
        PlayerStop();
}

void TGomX::SetEnableSubtitle(std::uint8_t on) { enableSubtitle_ = on ? 1 : 0; }

void TGomX::SetUiMode(const QString& mode)
{
    uiMode_ = mode;
    ApplyUiMode();
}

void TGomX::ApplyUiMode()
{
    if (!player_)
        return;
    const char* visibility = uiMode_ == NormalMode ? "always" : "never";
    // The option covers a controller script that is still starting; the
    // message reaches one that runs. The controls are drawn larger than
    // mpv's default, for reading from the sofa.
    const QByteArray opts = QByteArray("osc-visibility=") + visibility + ",osc-scalewindowed=1.25,osc-scalefullscreen=1.25";
    mpvlib::mpv_set_property_string(Player(), "script-opts", opts.constData());
    Command({ "script-message", "osc-visibility", visibility, "no_osd" });
    // Subtitles move up above the controls while they show (a percentage of
    // the picture's height; 100 is the bottom).
    mpvlib::mpv_set_property_string(Player(), "sub-pos", uiMode_ == NormalMode ? "90" : "100");
}

void TGomX::PlayerPlay()
{
    if (url_.isEmpty() || !Prepare())
        return;
    if (renderView_ && !renderView_->HasRenderContext()) {
        playWhenReady_ = true;
        return;
    }
    if (loadedUrl_ == url_) {
        if (EndReached())
            Command({ "seek", "0", "absolute" });
        mpvlib::mpv_set_property_string(Player(), "pause", "no");
        return;
    }
    HideNotice();
    fileLoaded_ = false;
    awaitingFirstFrame_ = true;
    mpvlib::mpv_set_property_string(Player(), "pause", "no");
    // The option holds for every file loaded after it: set for this one only.
    const QByteArray start = startSeconds_ > 0 ? QByteArray::number(startSeconds_, 'f', 3) : QByteArray("none");
    mpvlib::mpv_set_property_string(Player(), "start", start.constData());
    startSeconds_ = 0;
    const QByteArray path = PlayerPath(url_);
    Command({ "loadfile", path.constData(), "replace" });
    loadedUrl_ = url_;
    ApplyPlatformVolume();
    volumeTimer_->start();
}

void TGomX::PlayerStop()
{
    playWhenReady_ = false;
    volumeTimer_->stop();
    loadedUrl_.clear();
    fileLoaded_ = false;
    awaitingFirstFrame_ = false;
    HideNotice();
    if (player_)
        Command({ "stop" });
}

void TGomX::PlayerPause()
{
    if (player_ && !loadedUrl_.isEmpty())
        mpvlib::mpv_set_property_string(Player(), "pause", "yes");
}

void TGomX::PlayerForward()
{
    if (player_ && fileLoaded_)
        Command({ "seek", "10", "relative" });
}

void TGomX::PlayerBackward()
{
    if (player_ && fileLoaded_)
        Command({ "seek", "-10", "relative" });
}

void TGomX::DrainEvents()
{
    while (player_) {
        const mpv_event* event = mpvlib::mpv_wait_event(Player(), 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_FILE_LOADED:
            OnFileLoaded();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (awaitingFirstFrame_ && fileLoaded_ && !renderView_) {
                awaitingFirstFrame_ = false;
                Q_EMIT FirstFrameShown();
            }
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            // Stopping or replacing a file also ends it; only a failure of
            // the file that should play counts.
            if (end->reason == MPV_END_FILE_REASON_ERROR && !loadedUrl_.isEmpty()) {
                loadedUrl_.clear();
                fileLoaded_ = false;
                awaitingFirstFrame_ = false;
                volumeTimer_->stop();
                ShowNotice(NoticeCannotPlay);
                Q_EMIT PlaybackFailed();
            }
            break;
        }
        default:
            break;
        }
    }
}

void TGomX::OnFileLoaded()
{
    if (loadedUrl_.isEmpty())
        return;
    fileLoaded_ = true;
    AddSubtitle();
}

void TGomX::OnFramePainted()
{
    if (awaitingFirstFrame_ && fileLoaded_) {
        awaitingFirstFrame_ = false;
        Q_EMIT FirstFrameShown();
    }
}

void TGomX::AddSubtitle()
{
    if (!enableSubtitle_ || subUrl_.isEmpty())
        return;
    // What is not SAMI, or is too large to be a subtitle, is not handed on:
    // mpv would read all of it for nothing. What is handed on is what was
    // read here, in UTF-8, with no more cues than a film has, from memory:
    // mpv never opens the file itself.
    const bool sami = video::IsSamiName(subUrl_);
    auto subtitle = sami ? video::ReadSubtitleForPlayer(subUrl_) : video::ReadTextSubtitleForPlayer(subUrl_);
    if (!subtitle) {
        qCInfo(lcVideo) << "the subtitle beside the video has no text to show";
        return;
    }
    if (subtitle->Cut)
        qCWarning(lcVideo) << "the subtitle's cues after the first" << video::MaxSubtitleCues << "are left out";
    if (sami) {
        // One language class, as SubRip: mpv's own SAMI reader would refuse
        // many real files and show every language in turn.
        const video::TSamiCues cues = video::ParseSami(QString::fromUtf8(subtitle->Utf8), video::MaxSubtitleCues);
        if (cues.Cues.empty()) {
            qCInfo(lcVideo) << "the SAMI subtitle has no cue in its language class" << cues.LanguageClass;
            return;
        }
        subtitle->Utf8 = video::SubRipText(cues.Cues);
    }
    mpvlib::mpv_set_property_string(Player(), "sub-codepage", "utf-8");
    const QByteArray url = "memory://" + subtitle->Utf8;
    // mpv parses the whole text while it adds it; the UI must not wait for that.
    const char* args[] = { "sub-add", url.constData(), "select", nullptr };
    mpvlib::mpv_command_async(Player(), 0, args);
}

void TGomX::ApplyPlatformVolume()
{
    if (!player_)
        return;
    double volume = MpvVolumeFor(SoftwareVolumeFactor());
    if (volume == appliedVolume_)
        return;
    if (mpvlib::mpv_set_property(Player(), "volume", MPV_FORMAT_DOUBLE, &volume) >= 0)
        appliedVolume_ = volume;
}

void TGomX::Command(std::initializer_list<const char*> args)
{
    std::vector<const char*> list(args);
    list.push_back(nullptr);
    mpvlib::mpv_command(Player(), list.data());
}

bool TGomX::Flag(const char* name) const
{
    int value = 0;
    if (!player_ || mpvlib::mpv_get_property(Player(), name, MPV_FORMAT_FLAG, &value) < 0)
        return false;
    return value != 0;
}

bool TGomX::IsPaused() const { return Flag("pause"); }

bool TGomX::IsStopped() const { return !player_ || Flag("idle-active"); }

bool TGomX::EndReached() const { return Flag("eof-reached"); }

double TGomX::Position() const
{
    double value = 0;
    if (!player_ || mpvlib::mpv_get_property(Player(), "time-pos", MPV_FORMAT_DOUBLE, &value) < 0)
        return -1;
    return value;
}

double TGomX::Duration() const
{
    double value = 0;
    if (!player_ || mpvlib::mpv_get_property(Player(), "duration", MPV_FORMAT_DOUBLE, &value) < 0)
        return -1;
    return value;
}

QString TGomX::SubtitleText() const { return PropertyText("sub-text"); }

QString TGomX::PropertyText(const char* name) const
{
    if (!player_)
        return {};
    char* text = mpvlib::mpv_get_property_string(Player(), name);
    if (!text)
        return {};
    const QString result = QString::fromUtf8(text);
    mpvlib::mpv_free(text);
    return result;
}

QString TGomX::NoticeText() const { return notice_->isHidden() ? QString() : notice_->text(); }

void TGomX::SetNoticeFont(const QString& family)
{
    QFont font = notice_->font();
    font.setFamily(family);
    notice_->setFont(font);
}

void TGomX::ShowNotice(const QString& text)
{
    // The GL window would stay above any widget: it makes way for the notice.
    if (renderHost_)
        renderHost_->hide();
    notice_->setText(text);
    notice_->setGeometry(rect());
    notice_->show();
    notice_->raise();
}

void TGomX::HideNotice()
{
    notice_->hide();
    notice_->clear();
    if (renderHost_ && renderHost_->isHidden())
        renderHost_->show();
}

QImage TGomX::GrabPicture() { return renderView_ ? renderView_->grabFramebuffer() : QImage(); }

void TGomX::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (renderHost_)
        renderHost_->setGeometry(rect());
    notice_->setGeometry(rect());
}
