#pragma once
#include "dialogs/FolderListing.h"
#include "upnp/ServerEntries.h"

#include <QString>
#include <QStringList>

#include <vector>

// The folder browser's rows on a media server of the home network.
namespace dialogs {

// A container of a media server and the way down to it.
struct ServerPlace {
    QString Udn;
    QString ServerName;
    QStringList ContainerIds; // "0" (the root) first, this container last
    QStringList Titles;       // the titles of the containers below the root
    // "거실 NAS / 음악 / 재즈"
    QString ShownName() const;
    QString ContainerId() const { return ContainerIds.isEmpty() ? QStringLiteral("0") : ContainerIds.last(); }
    bool AtRoot() const { return ContainerIds.size() <= 1; }
};

// Whether an item is listed for a filter (0 all, 1 video, 2 audio, 3 image):
// by the major type of its MIME type, or, when that says nothing of it
// (application/octet-stream and the like), by its extension as a local
// file's. Containers and items without a fetchable resource never pass.
bool ServerEntryPasses(const upnp::ServerEntry& entry, int fileFilter);

// One container's rows: the back entry (below the root), then the folders
// and the files in the order the server gave them.
std::vector<FolderRow> ServerRows(const std::vector<upnp::ServerEntry>& entries, const ListingOptions& options);

// The notice when a server does not answer or refuses.
QString ServerUnreachableText();

} // namespace dialogs
