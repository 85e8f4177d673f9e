#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

// What one Browse of a media server's ContentDirectory lists: its folders
// (DIDL-Lite containers) and its items, each item with the one resource
// the program can fetch (http or https; other transports are left out).
namespace upnp {

struct ServerEntry {
    bool Container = false;
    QString Id;
    QString Title;       // dc:title
    QString Url;         // the item's resource; empty for a container or an item with none fetchable
    QString MimeType;    // of that resource, from its protocolInfo (lower case)
    QString Artist;      // upnp:artist
    QString Album;       // upnp:album
    QString AlbumArtUrl; // upnp:albumArtURI, http(s) only
    QString SubtitleUrl; // a text resource beside a video's picture
};

// The containers and items of a DIDL-Lite document, in document order.
// Damaged or foreign XML gives what could be read before the damage (often
// nothing); ok, when given, tells whether the whole document was read.
std::vector<ServerEntry> ParseDidlLite(const QByteArray& didl, bool* ok = nullptr);

// Whether a resource address is one the program fetches: http or https.
bool IsFetchableUrl(const QString& url);

// The extension (lower case, no dot) that names the item's format: the one
// of its address's last path segment when it has one, otherwise the usual
// one of its MIME type; empty when neither says.
QString ExtensionOf(const ServerEntry& entry);

} // namespace upnp
