#include "remote/Mpris.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WMIn.h"
#include "audio/engine/device/WaveVolume.h"
#include "base/FileNames.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "dialogs/touch_RepeatMode.h"
#include "dialogs/touch_Volume.h"
#include "platform/PrivateFile.h"
#include "platform/SingleInstance.h"
#include "platform/VirtualKeys.h"
#include "remote/RemoteKeys.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"
#include "text/ShownText.h"
#include "video/GomX.h"

#include <QBuffer>
#include <QDBusMessage>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace remote {
namespace {

Q_LOGGING_CATEGORY(lcMpris, "kivora.remote", QtWarningMsg)

// Clients learn of changes from the signal; a few tenths of a second is
// as quick as a person looking at a phone notices.
constexpr int PollMs = 200;

// Further from where the position would have run on to than the steps of
// the output's reading and the poll's own delays make it: a seek.
constexpr qlonglong SeekJumpUs = 1500000;

QDBusObjectPath TrackId(int row)
{
    return QDBusObjectPath(QStringLiteral("/org/kivora/track/%1").arg(row));
}

// The input that opened `path`, whose tags are read already.
audio::TWMIn* TaggedInput(TfrmKivora& main, const QString& path)
{
    for (audio::TWMIn* in : std::initializer_list<audio::TWMIn*> { main.MP3In1.get(), main.WMIn1.get() })
        if (in && in->FileName() == path)
            return in;
    return nullptr;
}

QVariantMap SongMetadata(TfrmKivora& main)
{
    if (CurrentTrack < 0 || CurrentTrack >= main.ListView1.Count())
        return {};
    const TPlayListRow& row = main.ListView1.Row(CurrentTrack);
    QVariantMap m;
    m[QStringLiteral("mpris:trackid")] = QVariant::fromValue(TrackId(CurrentTrack));
    // Names and tags go out as they show on the screen.
    QString title = text::ShownText(QFileInfo(row.Name).completeBaseName());
    if (audio::TWMIn* in = TaggedInput(main, row.Path)) {
        const audio::TId3v2Tags& tags = in->Id3v2Tags();
        if (!tags.Title().trimmed().isEmpty())
            title = text::ShownText(tags.Title().trimmed());
        if (!tags.Artist().trimmed().isEmpty())
            m[QStringLiteral("xesam:artist")] = QStringList { text::ShownText(tags.Artist().trimmed()) };
        if (!tags.Album().trimmed().isEmpty())
            m[QStringLiteral("xesam:album")] = text::ShownText(tags.Album().trimmed());
        if (in->Seconds > 0)
            m[QStringLiteral("mpris:length")] = qlonglong(in->Seconds) * 1000000;
    }
    m[QStringLiteral("xesam:title")] = title;
    // The file's own bytes, escaped, so that a name that is not UTF-8 still names it.
    m[QStringLiteral("xesam:url")] = QString::fromLatin1("file://" + QUrl::toPercentEncoding(base::NativeName(row.Path), "/"));
    return m;
}

// What of the song has been heard, from where its playback began (a song
// picked up or sought plays from further on).
qlonglong SongPosition(const TfrmKivora& main)
{
    const std::int64_t ms = main.MusicPositionMs();
    return ms < 0 ? 0 : qlonglong(ms) * 1000;
}

bool VideoShown() { return ScreenMode == 1 && frmGomX && frmGomX->isVisible(); }

QVariantMap RadioMetadata(const TfrmKivora& main)
{
    // NowPlaying holds the channel, then a line of its own for a notice.
    const QString channel = NowPlaying.section(QChar(13), 0, 0).trimmed();
    if (channel.isEmpty())
        return {};
    QVariantMap m;
    m[QStringLiteral("mpris:trackid")] = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/kivora/radio")));
    m[QStringLiteral("xesam:title")] = text::ShownText(channel);
    const QString streamTitle = !main.sLabelFXStreamTitle->isHidden() ? main.sLabelFXStreamTitle->Caption().trimmed() : QString();
    if (!streamTitle.isEmpty())
        m[QStringLiteral("xesam:artist")] = QStringList { text::ShownText(streamTitle) };
    return m;
}

} // namespace

MprisState ReadMprisState(TfrmKivora& main)
{
    // Music goes on from the idle screen after a track key; a return to
    // idle stops the outputs but leaves the players' flags as they were.
    const bool songOn = main.DXAudioOut1 && main.DXAudioOut1->Playing; // started, maybe paused
    const bool radioSounding = RadioPlaying && main.DSAudioOutRadio && main.DSAudioOutRadio->Playing;
    MprisState s;
    if (ScreenMode == 2)
        s.playbackStatus = QString::fromLatin1(MusicPlaying ? "Playing" : "Paused");
    else if (VideoShown())
        s.playbackStatus = QString::fromLatin1(VideoPlaying ? "Playing" : "Paused");
    else if (ScreenMode == 4)
        s.playbackStatus = QString::fromLatin1(RadioPlaying ? "Playing" : "Paused");
    else if (ScreenMode == 1 || ScreenMode == 3 || radioSounding)
        s.playbackStatus = QStringLiteral("Playing");
    else if (songOn)
        s.playbackStatus = QString::fromLatin1(MusicPlaying ? "Playing" : "Paused");
    else
        s.playbackStatus = QStringLiteral("Stopped");
    if (ScreenMode == 4)
        s.metadata = RadioMetadata(main);
    else if (ScreenMode == 2 || songOn)
        s.metadata = SongMetadata(main);
    if (VideoShown()) {
        s.position = qlonglong(std::max(0.0, frmGomX->GomX1->Position()) * 1e6);
        s.playing = QStringLiteral("video:") + VideoFile;
    } else if (!s.metadata.isEmpty() && ScreenMode != 4) {
        s.position = SongPosition(main);
        // Each start of a song is a playing of its own, also the same song again.
        s.playing = QStringLiteral("song:%1:%2:").arg(main.DXAudioOut1->RunNumber()).arg(main.GaplessJoins())
            + s.metadata.value(QStringLiteral("xesam:url")).toString();
    }
    // While the volume overlay shows, the level it has set so far.
    const bool overlay = frmTouchVolume && frmTouchVolume->isVisible();
    s.volume = (overlay ? std::clamp(TouchVolume.Volume, 0, 255) : VolumeLevel.Left) / 255.0;
    return s;
}

MprisService::MprisService(TfrmKivora& main, KeyDelivery& keys, QObject* parent)
    : QObject(parent), main_(main), keys_(keys), bus_(QString())
{
    new MprisRoot(this);
    player_ = new MprisPlayer(this);
    state_ = ReadMprisState(main_);
    sinceRefresh_.start();
    poll_.setInterval(PollMs);
    connect(&poll_, &QTimer::timeout, this, &MprisService::Refresh);
}

MprisService::~MprisService()
{
    if (registered_) {
        bus_.unregisterObject(QString::fromLatin1(ObjectPath));
        bus_.unregisterService(QString::fromLatin1(ServiceName));
    }
    DropCoverFile();
}

bool MprisService::Register(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qCInfo(lcMpris) << "no session bus; media controls unavailable";
        return false;
    }
    if (!bus.registerObject(QString::fromLatin1(ObjectPath), this)) {
        qCWarning(lcMpris) << "media controls: object path taken";
        return false;
    }
    if (!bus.registerService(QString::fromLatin1(ServiceName))) {
        qCWarning(lcMpris) << "media controls: bus name taken:" << bus.lastError().message();
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
        return false;
    }
    bus_ = bus;
    registered_ = true;
    poll_.start();
    return true;
}

void MprisService::Refresh()
{
    MprisState now = ReadMprisState(main_);
    AddCover(now);
    const bool jumped = Jumped(now, sinceRefresh_.restart());
    QVariantMap changed;
    if (now.playbackStatus != state_.playbackStatus)
        changed[QStringLiteral("PlaybackStatus")] = now.playbackStatus;
    if (now.metadata != state_.metadata)
        changed[QStringLiteral("Metadata")] = now.metadata;
    if (now.volume != state_.volume)
        changed[QStringLiteral("Volume")] = now.volume;
    state_ = std::move(now);
    if (jumped && registered_)
        Q_EMIT player_->Seeked(state_.position);
    if (changed.isEmpty() || !registered_)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(ObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    bus_.send(signal);
}

void MprisService::TellSeeked(const QVariant& trackBefore)
{
    // A seek starts the song's playback again, which the poll would take
    // for a new playing and not report.
    Refresh();
    if (registered_ && state_.metadata.value(QStringLiteral("mpris:trackid")) == trackBefore)
        Q_EMIT player_->Seeked(state_.position);
}

bool MprisService::Jumped(const MprisState& now, qint64 elapsedMs) const
{
    if (now.playing.isEmpty() || now.playing != state_.playing)
        return false;
    const bool running = state_.playbackStatus == QStringLiteral("Playing") && now.playbackStatus == QStringLiteral("Playing");
    const qlonglong expected = state_.position + (running ? elapsedMs * 1000 : 0);
    return std::llabs(now.position - expected) > SeekJumpUs;
}

void MprisService::AddCover(MprisState& state)
{
    // The cover on screen (alone or over its reflection), written once per
    // song for clients that show it.
    const QVariant track = state.metadata.value(QStringLiteral("mpris:trackid"));
    const bool shown = !main_.imgAlbumArt->isHidden() || !main_.AdvReflectionImage1->isHidden();
    if (track.isNull() || !shown || main_.imgAlbumArt->IsEmpty()) {
        coverKey_.clear();
        DropCoverFile();
        return;
    }
    const QString key = track.value<QDBusObjectPath>().path() + state.metadata.value(QStringLiteral("xesam:url")).toString();
    if (key != coverKey_) {
        coverKey_ = key;
        // A new name per cover: clients keep what they read of a name. It
        // goes into the program's own runtime folder under a name nobody can
        // guess: a file of a known name in a shared folder could be a link
        // someone planted, and the cover would be written through it.
        DropCoverFile();
        const QString folder = SingleInstance::DefaultFolder();
        QByteArray png;
        QBuffer buffer(&png);
        if (!folder.isEmpty() && buffer.open(QIODevice::WriteOnly) && main_.imgAlbumArt->Picture().save(&buffer, "PNG")) {
            const QString name = RandomFileName(QStringLiteral("kivora-cover-"), QStringLiteral(".png"));
            if (ReplacePrivateFile(folder, name, png))
                coverFile_ = folder + QLatin1Char('/') + name;
        }
        coverSaved_ = !coverFile_.isEmpty();
        if (!coverSaved_)
            qCInfo(lcMpris) << "the cover for the media controls could not be written";
    }
    if (coverSaved_)
        state.metadata[QStringLiteral("mpris:artUrl")] = QString::fromLatin1(QUrl::fromLocalFile(coverFile_).toEncoded());
}

void MprisService::DropCoverFile()
{
    if (!coverFile_.isEmpty())
        QFile::remove(coverFile_);
    coverFile_.clear();
    coverSaved_ = false;
}

MprisRoot::MprisRoot(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRoot::Identity() const { return QString::fromUtf8("나리온"); }

void MprisRoot::Raise()
{
    TfrmKivora& main = service_->Main();
    QMetaObject::invokeMethod(&main, [&main] {
        main.raise();
        main.activateWindow();
    }, Qt::QueuedConnection);
}

void MprisRoot::Quit()
{
    // The exit question's "예": the program's one way to end.
    TfrmKivora& main = service_->Main();
    QMetaObject::invokeMethod(&main, [&main] { main.EndProgram(); }, Qt::QueuedConnection);
}

MprisPlayer::MprisPlayer(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

// A client asking gets what shows now, not what the last poll saw.
QString MprisPlayer::PlaybackStatus() const
{
    service_->Refresh();
    return service_->State().playbackStatus;
}

QVariantMap MprisPlayer::Metadata() const
{
    service_->Refresh();
    return service_->State().metadata;
}

double MprisPlayer::Volume() const
{
    service_->Refresh();
    return service_->State().volume;
}

void MprisPlayer::SetVolume(double volume)
{
    // Below zero is silence; the system's level goes no higher than full.
    const auto level = static_cast<std::uint8_t>(std::lround(std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 1.0) * 255));
    WriteWaveVolume(level, level);
    VolumeLevel.Left = VolumeLevel.Right = level;
    if (frmTouchVolume && frmTouchVolume->isVisible())
        TouchVolume.Volume = level;
    if (VideoShown())
        VideoVolume = VideoVolumeRight = level;
    service_->Refresh();
}

qlonglong MprisPlayer::Position() const
{
    service_->Refresh();
    return service_->State().position;
}

namespace {

// After a stop the play/pause key has nothing to resume: the list or the
// channel starts again, unless a dialog has the keys.
void PlayAgain(TfrmKivora& main)
{
    QMetaObject::invokeMethod(&main, [&main] {
        if (toolkit::Form::KeyWindow(main) == &main && ReadMprisState(main).playbackStatus == QStringLiteral("Stopped"))
            main.PlayAgain();
    }, Qt::QueuedConnection);
}

} // namespace

void MprisPlayer::PlayPause()
{
    if (ReadMprisState(service_->Main()).playbackStatus == QStringLiteral("Stopped"))
        PlayAgain(service_->Main());
    else
        service_->Keys().Deliver(vk::MediaPlayPause);
}

void MprisPlayer::Play()
{
    const QString status = ReadMprisState(service_->Main()).playbackStatus;
    if (status == QStringLiteral("Paused"))
        service_->Keys().Deliver(vk::MediaPlayPause);
    else if (status == QStringLiteral("Stopped"))
        PlayAgain(service_->Main());
}

void MprisPlayer::Pause()
{
    if (ReadMprisState(service_->Main()).playbackStatus == QStringLiteral("Playing"))
        service_->Keys().Deliver(vk::MediaPlayPause);
}

namespace {

bool IsOverlay(const toolkit::Form* form)
{
    return form && (form == frmTouchPlayPauseStop || form == frmRepeatMode || form == frmTouchVolume);
}

// Stops what is heard, whatever is in front: an overlay goes first (its own
// Escape would only close it); Escape leaves music, radio, video and photos
// for the idle screen, where it would ask to close the program instead, so
// a song heard over the idle screen is stopped directly.
void StopHeard(TfrmKivora& main)
{
    toolkit::Form* front = toolkit::Form::KeyWindow(main);
    if (IsOverlay(front))
        front->CloseThen([&main] { StopHeard(main); });
    else if (ScreenMode != 0)
        front->PressKey(vk::Escape);
    else if (front == &main && ReadMprisState(main).playbackStatus != QStringLiteral("Stopped"))
        main.StopHeardOverIdle();
}

} // namespace

void MprisPlayer::Stop()
{
    TfrmKivora& main = service_->Main();
    QMetaObject::invokeMethod(&main, [&main] { StopHeard(main); }, Qt::QueuedConnection);
}

void MprisPlayer::Next() { service_->Keys().Deliver(vk::MediaNextTrack); }
void MprisPlayer::Previous() { service_->Keys().Deliver(vk::MediaPrevTrack); }
bool MprisPlayer::CanSeek() const { return ScreenMode == 2 && service_->Main().MusicSeekable(); }

void MprisPlayer::Seek(qlonglong offset)
{
    TfrmKivora& main = service_->Main();
    const std::int64_t now = main.MusicPositionMs();
    if (!CanSeek() || now < 0)
        return;
    const QVariant track = service_->State().metadata.value(QStringLiteral("mpris:trackid"));
    if (main.SeekMusic(now + offset / 1000))
        service_->TellSeeked(track);
}

void MprisPlayer::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    // A place in another song than the one playing, or before its start, is
    // ignored, as MPRIS prescribes.
    const QVariant playing = ReadMprisState(service_->Main()).metadata.value(QStringLiteral("mpris:trackid"));
    if (!CanSeek() || position < 0 || playing.value<QDBusObjectPath>() != trackId)
        return;
    TfrmKivora& main = service_->Main();
    if (position / 1000 > main.MusicLengthMs())
        return;
    if (main.SeekMusic(position / 1000))
        service_->TellSeeked(QVariant::fromValue(trackId));
}
void MprisPlayer::OpenUri(const QString&) {}

} // namespace remote
