#include "remote/Mpris.h"

#include "audio/engine/DSAudioOut.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WMIn.h"
#include "base/FileNames.h"
#include "platform/PrivateFile.h"
#include "platform/SingleInstance.h"
#include "platform/VirtualKeys.h"
#include "remote/RemoteKeys.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"
#include "text/ShownText.h"

#include <QBuffer>
#include <QDBusMessage>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace remote {
namespace {

Q_LOGGING_CATEGORY(lcMpris, "kivora.remote", QtWarningMsg)

// Clients learn of changes from the signal; a few tenths of a second is
// as quick as a person looking at a phone notices.
constexpr int PollMs = 200;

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
    const bool songSounding = MusicPlaying && main.DXAudioOut1 && main.DXAudioOut1->Playing;
    const bool radioSounding = RadioPlaying && main.DSAudioOutRadio && main.DSAudioOutRadio->Playing;
    MprisState s;
    if (ScreenMode == 2)
        s.playbackStatus = QString::fromLatin1(MusicPlaying ? "Playing" : "Paused");
    else if (ScreenMode == 4)
        s.playbackStatus = QString::fromLatin1(RadioPlaying ? "Playing" : "Paused");
    else if (ScreenMode == 1 || ScreenMode == 3 || songSounding || radioSounding)
        s.playbackStatus = QStringLiteral("Playing");
    else
        s.playbackStatus = QStringLiteral("Stopped");
    if (ScreenMode == 4)
        s.metadata = RadioMetadata(main);
    else if (ScreenMode == 2 || songSounding)
        s.metadata = SongMetadata(main);
    s.volume = VolumeLevel.Left / 255.0;
    return s;
}

MprisService::MprisService(TfrmKivora& main, KeyDelivery& keys, QObject* parent)
    : QObject(parent), main_(main), keys_(keys), bus_(QString())
{
    new MprisRoot(this);
    new MprisPlayer(this);
    state_ = ReadMprisState(main_);
    poll_.setInterval(PollMs);
    connect(&poll_, &QTimer::timeout, this, &MprisService::Refresh);
}

MprisService::~MprisService()
{
    if (registered_) {
        bus_.unregisterObject(QString::fromLatin1(ObjectPath));
        bus_.unregisterService(QString::fromLatin1(ServiceName));
    }
    if (!coverFile_.isEmpty())
        QFile::remove(coverFile_);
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
    QVariantMap changed;
    if (now.playbackStatus != state_.playbackStatus)
        changed[QStringLiteral("PlaybackStatus")] = now.playbackStatus;
    if (now.metadata != state_.metadata)
        changed[QStringLiteral("Metadata")] = now.metadata;
    if (now.volume != state_.volume)
        changed[QStringLiteral("Volume")] = now.volume;
    state_ = std::move(now);
    if (changed.isEmpty() || !registered_)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(ObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    bus_.send(signal);
}

void MprisService::AddCover(MprisState& state)
{
    // The cover on screen, written once per song for clients that show it.
    const QVariant track = state.metadata.value(QStringLiteral("mpris:trackid"));
    if (track.isNull() || main_.imgAlbumArt->isHidden() || main_.imgAlbumArt->IsEmpty())
        return;
    const QString key = track.value<QDBusObjectPath>().path() + state.metadata.value(QStringLiteral("xesam:url")).toString();
    if (key != coverKey_) {
        coverKey_ = key;
        // In the program's own runtime folder under a name nobody can
        // guess: a file of a known name in a shared folder could be a link
        // someone planted, and the cover would be written through it.
        if (coverFile_.isEmpty()) {
            const QString folder = SingleInstance::DefaultFolder();
            if (!folder.isEmpty())
                coverFile_ = folder + QLatin1Char('/') + RandomFileName(QStringLiteral("kivora-cover-"), QStringLiteral(".png"));
        }
        QByteArray png;
        QBuffer buffer(&png);
        coverSaved_ = !coverFile_.isEmpty() && buffer.open(QIODevice::WriteOnly)
            && main_.imgAlbumArt->Picture().save(&buffer, "PNG")
            && ReplacePrivateFile(QFileInfo(coverFile_).path(), QFileInfo(coverFile_).fileName(), png);
        if (!coverSaved_)
            qCInfo(lcMpris) << "the cover for the media controls could not be written";
        ++coverSerial_;
    }
    if (coverSaved_) {
        // A new query part per song: clients cache by URL.
        QUrl url = QUrl::fromLocalFile(coverFile_);
        url.setQuery(QStringLiteral("s=%1").arg(coverSerial_));
        state.metadata[QStringLiteral("mpris:artUrl")] = url.toString();
    }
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

void MprisPlayer::PlayPause() { service_->Keys().Deliver(vk::MediaPlayPause); }

void MprisPlayer::Play()
{
    if (ReadMprisState(service_->Main()).playbackStatus == QStringLiteral("Paused"))
        service_->Keys().Deliver(vk::MediaPlayPause);
}

void MprisPlayer::Pause()
{
    if (ReadMprisState(service_->Main()).playbackStatus == QStringLiteral("Playing"))
        service_->Keys().Deliver(vk::MediaPlayPause);
}

void MprisPlayer::Stop()
{
    // Escape leaves music, radio, video and photos for the idle screen; on
    // the idle screen it would ask to close the program instead.
    if (ScreenMode != 0)
        service_->Keys().Deliver(vk::Escape);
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
    main.SeekMusic(now + offset / 1000);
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
    main.SeekMusic(position / 1000);
}
void MprisPlayer::OpenUri(const QString&) {}

} // namespace remote
