#pragma once
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

class TfrmKivora;

// The media controls of desktops and phones (MPRIS over the session bus):
// the commands press the same keys a keyboard would, the properties read
// what the main screen shows.
namespace remote {

class KeyDelivery;
class MprisPlayer;

// What the service publishes, read from the main screen.
struct MprisState {
    QString playbackStatus; // "Playing", "Paused", "Stopped"
    QVariantMap metadata;
    double volume = 0;
    // Microseconds into what plays; jumps within the same playing are seeks.
    qlonglong position = 0;
    QString playing; // the song's playing or the video; empty for neither
};
MprisState ReadMprisState(TfrmKivora& main);

class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* ServiceName = "org.mpris.MediaPlayer2.kivora";
    static constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";

    MprisService(TfrmKivora& main, KeyDelivery& keys, QObject* parent = nullptr);
    ~MprisService() override;

    // Offers the service on the bus; false (with a line in the log) when
    // there is no bus or the name is taken.
    bool Register(QDBusConnection bus);

    TfrmKivora& Main() { return main_; }
    KeyDelivery& Keys() { return keys_; }
    const MprisState& State() const { return state_; }
    // Reads the state again and signals what changed.
    void Refresh();
    // After a seek asked for by a client: Seeked with the new place, unless
    // the seek went on to another song (trackBefore is the one sought in).
    void TellSeeked(const QVariant& trackBefore);

private:
    void AddCover(MprisState& state);
    void DropCoverFile();
    // A position away from where the last one would have run on to.
    bool Jumped(const MprisState& now, qint64 elapsedMs) const;

    TfrmKivora& main_;
    MprisPlayer* player_;
    KeyDelivery& keys_;
    MprisState state_;
    QString coverFile_;
    QString coverKey_;
    bool coverSaved_ = false;
    QElapsedTimer sinceRefresh_;
    QTimer poll_;
    QDBusConnection bus_;
    bool registered_ = false;
};

// org.mpris.MediaPlayer2
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit MprisRoot(MprisService* service);
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const { return QStringLiteral("kivora"); }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }
public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MprisService* service_;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanControl)
    Q_PROPERTY(bool CanGoPrevious READ CanControl)
    Q_PROPERTY(bool CanPlay READ CanControl)
    Q_PROPERTY(bool CanPause READ CanControl)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit MprisPlayer(MprisService* service);
    QString PlaybackStatus() const;
    double Rate() const { return 1.0; }
    void SetRate(double) {}
    QVariantMap Metadata() const;
    double Volume() const;
    // The program's volume, as the volume overlay sets it.
    void SetVolume(double volume);
    qlonglong Position() const;
    bool CanControl() const { return true; }
    // The song playing in music mode can be sought.
    bool CanSeek() const;
public Q_SLOTS:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Next();
    void Previous();
    // Move the song playing (offset and position in microseconds); ignored
    // while nothing can be sought.
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);
Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisService* service_;
};

} // namespace remote
