/*
 * Turns the DIDL-Lite XML of a ContentDirectory Browse into ServerEntry values. ParseDidlLite runs
 * a GUPnP DIDL-Lite parser whose object-available signal calls OnObject once per container or
 * item, and OnObject appends to the vector handed over as signal data. For items, FillResources
 * takes the first fetchable non-subtitle resource as the address and the first subtitle resource
 * beside it, and FirstArtist takes the first artist. IsFetchableUrl filters resources and album
 * art alike, and ExtensionOf later names an entry's format from its address or its MIME type.
 */
#include "upnp/ServerEntries.h"

#include "upnp/GHandles.h"
#include "upnp/UpnpLog.h"

#include <libgupnp-av/gupnp-av.h>

#include <QUrl>

#include <array>
#include <utility>

namespace upnp {

namespace {

// A null string gives an empty QString, and trimming turns an all-space title into an empty one
// too.
QString FromUtf8(const char* s) { return s ? QString::fromUtf8(s).trimmed() : QString(); }

bool IsSubtitleType(const QString& mime)
{
    return mime.startsWith(QLatin1String("text/")) || mime == QLatin1String("application/x-subrip")
        || mime == QLatin1String("application/x-sami");
}

// Owns the list that get_resources returns: the list is freed and each resource unreffed when
// FillResources returns, and copying is deleted so that never happens twice.
struct ResourceList {
    GList* list;
    explicit ResourceList(GUPnPDIDLLiteObject* object) : list(gupnp_didl_lite_object_get_resources(object)) {}
    ~ResourceList() { g_list_free_full(list, g_object_unref); }
    ResourceList(const ResourceList&) = delete;
    ResourceList& operator=(const ResourceList&) = delete;
};

// Non-http(s) resources are skipped entirely, so with an rtsp video, an http video/mp4 and an http
// text/srt resource, Url is the mp4 one and SubtitleUrl the srt one; later matches never replace
// the first.
void FillResources(GUPnPDIDLLiteObject* object, ServerEntry& entry)
{
    const ResourceList resources(object);
    for (GList* l = resources.list; l; l = l->next) {
        auto* resource = GUPNP_DIDL_LITE_RESOURCE(l->data);
        const QString url = FromUtf8(gupnp_didl_lite_resource_get_uri(resource));
        if (!IsFetchableUrl(url))
            continue;
        // Protocol info may be missing; the MIME type is then empty, which is not a subtitle type,
        // so such a resource can still become Url with an empty MimeType.
        GUPnPProtocolInfo* info = gupnp_didl_lite_resource_get_protocol_info(resource);
        const QString mime = info ? FromUtf8(gupnp_protocol_info_get_mime_type(info)).toLower() : QString();
        if (IsSubtitleType(mime)) {
            if (entry.SubtitleUrl.isEmpty())
                entry.SubtitleUrl = url;
        } else if (entry.Url.isEmpty()) {
            // The first resource is the original; servers list their
            // resized copies and thumbnails after it.
            entry.Url = url;
            entry.MimeType = mime;
        }
    }
}

// Only the first listed artist is named; the whole list and its contributors are released either
// way.
QString FirstArtist(GUPnPDIDLLiteObject* object)
{
    GList* artists = gupnp_didl_lite_object_get_artists(object);
    QString name;
    if (artists)
        name = FromUtf8(gupnp_didl_lite_contributor_get_name(GUPNP_DIDL_LITE_CONTRIBUTOR(artists->data)));
    g_list_free_full(artists, g_object_unref);
    return name;
}

// Runs synchronously inside parse_didl for each object in document order, which keeps entries in
// that order and the vector alive for every call.
void OnObject(GUPnPDIDLLiteParser*, GUPnPDIDLLiteObject* object, gpointer data)
{
    auto& entries = *static_cast<std::vector<ServerEntry>*>(data);
    ServerEntry entry;
    entry.Container = GUPNP_IS_DIDL_LITE_CONTAINER(object);
    entry.Id = FromUtf8(gupnp_didl_lite_object_get_id(object));
    entry.Title = FromUtf8(gupnp_didl_lite_object_get_title(object));
    // Objects without an id are left out of the result.
    if (entry.Id.isEmpty())
        return;
    // Containers keep only Id and Title; resources, artist, album and art are read for items only.
    if (!entry.Container) {
        FillResources(object, entry);
        entry.Artist = FirstArtist(object);
        entry.Album = FromUtf8(gupnp_didl_lite_object_get_album(object));
        const QString art = FromUtf8(gupnp_didl_lite_object_get_album_art(object));
        if (IsFetchableUrl(art))
            entry.AlbumArtUrl = art;
    }
    entries.push_back(std::move(entry));
}

} // namespace

std::vector<ServerEntry> ParseDidlLite(const QByteArray& didl, bool* ok)
{
    std::vector<ServerEntry> entries;
    GObjectPtr<GUPnPDIDLLiteParser> parser(gupnp_didl_lite_parser_new());
    g_signal_connect(parser.get(), "object-available", G_CALLBACK(OnObject), &entries);
    GError* raw = nullptr;
    const QByteArray terminated = didl; // the parser reads up to a NUL
    const bool parsed = gupnp_didl_lite_parser_parse_didl(parser.get(), terminated.constData(), &raw);
    const GErrorPtr error(raw);
    // Logged at info level, which the category keeps off by default; entries read before the
    // damage are still returned.
    if (!parsed)
        qCInfo(lcUpnp) << "DIDL-Lite not read:" << (error ? error->message : "");
    if (ok)
        *ok = parsed;
    return entries;
}

bool IsFetchableUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Example: ".../MediaItems/12.MP3?x" has path "/MediaItems/12.MP3", leaf "12.MP3", dot 2, giving
// "mp3". A leading dot (".cache") or a trailing one ("a.") falls through to the MIME lookup, as
// does a container's empty Url.
QString ExtensionOf(const ServerEntry& entry)
{
    const QString path = QUrl(entry.Url).path();
    const QString leaf = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = leaf.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot + 1 < leaf.size())
        return leaf.mid(dot + 1).toLower();
    // Exact, linear lookup; MimeType is already lower case from FillResources.
    static constexpr std::array<std::pair<const char*, const char*>, 22> kUsual { {
        { "audio/mpeg", "mp3" },       { "audio/mp3", "mp3" },         { "audio/x-ms-wma", "wma" },
        { "audio/flac", "flac" },      { "audio/x-flac", "flac" },     { "audio/ogg", "ogg" },
        { "audio/mp4", "m4a" },        { "audio/x-m4a", "m4a" },       { "audio/wav", "wav" },
        { "audio/x-wav", "wav" },      { "video/mp4", "mp4" },         { "video/x-matroska", "mkv" },
        { "video/x-msvideo", "avi" },  { "video/avi", "avi" },         { "video/mpeg", "mpg" },
        { "video/x-ms-wmv", "wmv" },   { "image/jpeg", "jpg" },        { "image/png", "png" },
        { "image/gif", "gif" },        { "image/bmp", "bmp" },         { "image/webp", "webp" },
        { "video/webm", "webm" },
    } };
    const QByteArray mime = entry.MimeType.toLatin1();
    for (const auto& [type, ext] : kUsual) {
        if (mime == type)
            return QString::fromLatin1(ext);
    }
    return {};
}

} // namespace upnp
