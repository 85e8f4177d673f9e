#pragma once
#include "upnp/ServerEntries.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The UPnP media servers of the home network, and browsing their
// ContentDirectory. Everything that talks to the network runs in a thread
// of its own, on a GLib main context of its own: a server that is gone or
// answers slowly never holds up the screen. What it learns comes back to
// the UI thread; every member here is called from the UI thread.
namespace upnp {

struct MediaServer {
    QString Udn;          // "uuid:..."
    QString FriendlyName; // as the server names itself
};

struct BrowseResult {
    bool Ok = false;
    // False for the first page of a long folder, handed over while the rest
    // is still being fetched; the complete folder follows.
    bool Complete = true;
    bool TimedOut = false;
    QString Error; // why not Ok, for the log
    std::vector<ServerEntry> Entries;
};

class MediaServers : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultBrowseTimeoutMs = 10000;

    MediaServers();
    ~MediaServers() override;
    MediaServers(const MediaServers&) = delete;
    MediaServers& operator=(const MediaServers&) = delete;

    // Searching the network (SSDP on every interface) for media servers.
    // Off, nothing is sent, and servers found by it are forgotten.
    void SetDiscovery(bool on);
    bool Discovery() const { return discovery_; }

    // Takes the server whose device description lies at this address as
    // found, without any search on the network.
    void AddServerAt(const QString& descriptionUrl);

    // The servers known now, in the order they were found.
    const std::vector<MediaServer>& Servers() const { return servers_; }
    std::optional<MediaServer> Find(const QString& udn) const;

    // Lists a container's children ("0" is the root). done runs on the UI
    // thread with the outcome within the time-out: once, or for a long
    // folder first with its first page (Complete false) and then with the
    // whole; it is dropped when context is destroyed first.
    using BrowseDone = std::function<void(BrowseResult)>;
    void Browse(const QString& udn, const QString& containerId, BrowseDone done, QObject* context);
    void SetBrowseTimeout(int ms) { browseTimeoutMs_ = ms; }
    int BrowseTimeout() const { return browseTimeoutMs_; }

Q_SIGNALS:
    // A server was found or went away.
    void ServersChanged();

private:
    struct Worker;
    void Found(const MediaServer& server);
    void Lost(const QString& udn);

    std::unique_ptr<Worker> worker_;
    std::vector<MediaServer> servers_;
    bool discovery_ = false;
    int browseTimeoutMs_ = DefaultBrowseTimeoutMs;
};

// The instance the program's screens use; nullptr until the program made
// one (and in tests that do not).
MediaServers* HomeServers();
void SetHomeServers(MediaServers* servers);

// A browse that waits for its outcome while the caller's event loop keeps
// running (screens repaint, timers fire).
BrowseResult BrowseAndWait(MediaServers& servers, const QString& udn, const QString& containerId);

} // namespace upnp
