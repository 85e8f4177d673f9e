#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What the program keeps about media on the home network. It lives beside
// Kivora.ini rather than in it: that record's layout is read by other copies
// of the program and cannot grow. The file is plain UTF-8 text, one
// key=value a line, in the data folder (UserFolder: the USER folder of a
// portable copy, else the XDG data place), so a person can read and mend it.
//
//   discover-servers=on
//   music.udn=uuid:4d696e69-444c-164e-9d41-b827eb000001
//   music.container=0
//   music.container=1
//   music.container=1$4
//   music.name=거실 NAS / 음악 / 재즈
//
// Lines the program does not know (comments, keys of a later version) are
// kept where they are when it rewrites the file.
namespace config {

struct ServerFolder {            // a media folder that lives on a UPnP media server
    QString udn;                 // the server's UDN ("uuid:…")
    QStringList containerIds;    // ContentDirectory object ids from the root down
    QString shownName;           // e.g. "거실 NAS / 음악 / 재즈"

    bool operator==(const ServerFolder&) const = default;
};

struct HomeNetwork {
    bool discoverServers = false;                      // default off
    std::optional<ServerFolder> music, photos, video;  // replaces the Kivora.ini folder when set

    bool operator==(const HomeNetwork&) const = default;
};

// The file's name inside the data folder.
inline constexpr const char* HomeNetworkFileName = "home-network.conf";
// A file larger than this is not the program's: it is read as the defaults,
// and kept aside (renamed "<name>.damaged") by the next write.
inline constexpr std::int64_t MaxHomeNetworkFileBytes = 64 * 1024;

// A damaged or missing file gives the defaults; a damaged line is skipped
// and the rest still read. A folder without a UDN or without any
// container id is no folder.
HomeNetwork ReadHomeNetwork(const QString& dataFolder);
// Writes atomically (a temporary file renamed into place, as Kivora.ini),
// making the data folder when it is missing. False when nothing was written;
// error then says why.
bool WriteHomeNetwork(const QString& dataFolder, const HomeNetwork&);
bool WriteHomeNetwork(const QString& dataFolder, const HomeNetwork&, QString* error);

// The file's text read and written without touching any file.
HomeNetwork ParseHomeNetwork(const QByteArray& text);
// The text to write: old with every known key replaced by those of
// network, at the place of the first one (at the end when there was none);
// every other line stays byte for byte.
QByteArray HomeNetworkText(const QByteArray& old, const HomeNetwork& network);

// The settings the running program goes by. The shell loads them from
// UserFolder at start (LoadHomeNetwork); the settings screen replaces them
// when the user saves. Whoever needs the flag (server discovery) reads
// CurrentHomeNetwork() once at start and connects to
// HomeNetworkEvents()->Changed for the saves that follow. UI thread only.
const HomeNetwork& CurrentHomeNetwork();
// Reads UserFolder's file into CurrentHomeNetwork(), then emits Changed.
void LoadHomeNetwork();
// Sets CurrentHomeNetwork() and emits Changed; the file is not written.
void SetCurrentHomeNetwork(const HomeNetwork& network);

class HomeNetworkNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // After LoadHomeNetwork and after each save of the settings screen,
    // also when nothing changed.
    void Changed(const config::HomeNetwork& network);
};
HomeNetworkNotifier* HomeNetworkEvents();

} // namespace config
