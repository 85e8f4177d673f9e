// Media folders that live on a media server of the home network: the play
// list, the slide show and the video browser filled from its ContentDirectory.
#include "shell/MainScreen.h"

#include "base/UiThread.h"
#include "config/HomeNetwork.h"
#include "dialogs/ServerRows.h"
#include "dialogs/touch_FolderFiles.h"
#include "photos/touch_ImageView.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MediaKinds.h"
#include "shell/ShellLog.h"
#include "shell/ShellState.h"
#include "net/HttpClient.h"
#include "upnp/MediaServers.h"
#include "video/GomX.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

// A subtitle is text: far below this.
constexpr qint64 kMaxSubtitleBytes = 4 * 1024 * 1024;
constexpr int kSubtitleWaitMs = 5000;

// Discovery may still be under way when a folder is asked for right after
// the start: the server gets this long to answer the search.
constexpr std::chrono::milliseconds kFindWait { 3000 };

const char* NotFoundText(int kind)
{
    switch (kind) {
    case 1: return "비디오 폴더를 찾을 수 없습니다!";
    case 2: return "음악 폴더를 찾을 수 없습니다!";
    default: return "사진 폴더를 찾을 수 없습니다!";
    }
}

// The server of the folder, waiting a little for a search under way.
upnp::MediaServers* ServerOf(const config::ServerFolder& folder)
{
    upnp::MediaServers* servers = upnp::HomeServers();
    if (!servers)
        return nullptr;
    if (!servers->Find(folder.udn) && servers->Discovery())
        base::WaitServicing([&] { return servers->Find(folder.udn).has_value(); }, kFindWait);
    return servers->Find(folder.udn) ? servers : nullptr;
}

dialogs::ServerPlace PlaceOf(const config::ServerFolder& folder)
{
    dialogs::ServerPlace place;
    place.Udn = folder.udn;
    place.ContainerIds = folder.containerIds;
    const QStringList parts = folder.shownName.split(QStringLiteral(" / "));
    place.ServerName = parts.value(0);
    // The titles below the server, when the name holds one per container.
    if (parts.size() == folder.containerIds.size())
        place.Titles = parts.mid(1);
    else
        for (int i = 1; i < folder.containerIds.size(); ++i)
            place.Titles << folder.containerIds[i];
    return place;
}

bool TakenByKind(const upnp::ServerEntry& entry, int kind)
{
    // The browser's filters number video, audio and image as the scan does.
    return dialogs::ServerEntryPasses(entry, kind);
}

} // namespace

bool TfrmKivora::ScanServerFolder(const config::ServerFolder& folder, int kind, std::vector<upnp::ServerEntry>& entries)
{
    entries.clear();
    upnp::MediaServers* servers = ServerOf(folder);
    if (!servers || folder.containerIds.isEmpty()) {
        ShowTouchMessage(QString::fromUtf8(NotFoundText(kind)));
        return false;
    }
    upnp::BrowseResult listed = upnp::BrowseAndWait(*servers, folder.udn, folder.containerIds.last());
    if (!listed.Ok) {
        qCWarning(lcShell).noquote() << "media server folder" << folder.shownName << "not listed:" << listed.Error;
        ShowTouchMessage(dialogs::ServerUnreachableText());
        return false;
    }
    for (upnp::ServerEntry& e : listed.Entries) {
        if (TakenByKind(e, kind))
            entries.push_back(std::move(e));
    }
    if (entries.empty()) {
        ShowTouchMessage(QString::fromUtf8("내용이 비어 있거나 찾을 수 없는 폴더입니다!"));
        return false;
    }
    return true;
}

void TfrmKivora::StartServerMusic(const config::ServerFolder& folder)
{
    std::vector<upnp::ServerEntry> songs;
    CurrentTrack = -1;
    LastTrack = -1;
    if (!ScanServerFolder(folder, 2, songs)) {
        SetScreenMode(0);
        return;
    }
    ListView1.Clear();
    ListView1.Reserve(songs.size());
    for (const upnp::ServerEntry& e : songs) {
        TPlayListRow row { e.Url, QString(), e.Title, upnp::ExtensionOf(e) };
        row.Title = e.Title;
        row.Artist = e.Artist;
        row.Album = e.Album;
        row.CoverUrl = e.AlbumArtUrl;
        ListView1.Add(std::move(row));
    }
    LastTrack = ListView1.Count() - 1;
    // Where a server's song stopped is not kept: its address may not last.
    StartPlayList(QString());
}

void TfrmKivora::ServerPhotoCommand(const config::ServerFolder& folder)
{
    std::vector<upnp::ServerEntry> pictures;
    if (!ScanServerFolder(folder, 3, pictures))
        return;
    PhotoList.clear();
    for (const upnp::ServerEntry& e : pictures)
        PhotoList.push_back({ e.Url, folder.shownName, e.Title });
    PhotoLast = std::int32_t(PhotoList.size()) - 1;
    PhotoIndex = 0;
    SetScreenMode(3);
    // Mode 0: the viewer shows the list as it is.
    ShowPhotos(folder.shownName, 0);
    SetScreenMode(0);
}

void TfrmKivora::ServerVideoCommand(const config::ServerFolder& folder)
{
    if (!frmTouchFolderFiles)
        return;
    if (!ServerOf(folder) || folder.containerIds.isEmpty()) {
        ShowTouchMessage(QString::fromUtf8(NotFoundText(1)));
        return;
    }
    FolderFiles.StartServerPlace = PlaceOf(folder);
    ChooseAndPlayVideo();
}

void TfrmKivora::PlayServerVideo(const QString& url, const std::optional<upnp::ServerEntry>& entry)
{
    // The player reads a subtitle from a file: the server's is fetched into
    // one, named with the extension its type gives, for the player to tell
    // SAMI from the rest.
    QTemporaryDir folder;
    VideoSubtitleFile.clear();
    if (entry && entry->Url == url && !entry->SubtitleUrl.isEmpty() && folder.isValid()) {
        net::HttpClient client;
        client.SetMaxBodySize(kMaxSubtitleBytes);
        client.SetConnectTimeout(kSubtitleWaitMs);
        client.SetTotalTimeout(kSubtitleWaitMs);
        const net::HttpResponse answer = client.Get(entry->SubtitleUrl);
        const bool sami = answer.MediaType.contains(QLatin1String("sami")) || entry->SubtitleUrl.endsWith(QLatin1String(".smi"), Qt::CaseInsensitive);
        QFile file(folder.filePath(sami ? QStringLiteral("subtitle.smi") : QStringLiteral("subtitle.srt")));
        if (answer.Ok && file.open(QIODevice::WriteOnly) && file.write(answer.Body) == answer.Body.size()) {
            file.close();
            VideoSubtitleFile = file.fileName();
        } else {
            qCInfo(lcShell) << "no subtitle from" << entry->SubtitleUrl << answer.Error;
        }
    }
    PlayVideoFile(url);
    VideoSubtitleFile.clear();
}
