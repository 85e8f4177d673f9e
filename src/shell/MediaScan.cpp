/*
 * Fills the main screen's lists from folders and from a single file the user picks. ScanFolder
 * puts one folder's files of a media kind into the play list and sets LastTrack to its last row,
 * or to -1 with a message when nothing is found. ScanBackgroundFolder gathers the JPEG pictures of
 * the configured background folder into ListViewBackground and BackgroundCount. FindMediaDirectly
 * fills the shared FolderFiles block from the settings and the start monitor and shows the browser
 * modally. A chosen path then goes to OpenPickedFile, which plays, lists or shows it by its kind.
 */
#include "base/FileNames.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Drives.h"
#include "platform/FolderEntries.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/MediaKinds.h"
#include "shell/ShellState.h"
#include "text/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Appends the separator only when it is missing, so a name can be joined straight after it; an
// empty folder becomes the separator alone.
QString WithSeparator(QString folder)
{
    if (!folder.endsWith(text::PathSeparator))
        folder.append(text::PathSeparator);
    return folder;
}

// How often a long background listing lets the screen catch up.
constexpr int kEventsEveryMs = 50;

} // namespace

void TfrmKivora::ScanFolder(const QString& folder, int kind)
{
    // Both indices are reset first so an empty result leaves no stale position; CurrentTrack stays
    // -1 and the caller picks the start row.
    CurrentTrack = -1;
    LastTrack = -1;
    ListView1.Clear();
    const QString base = WithSeparator(folder);

    // The names arrive already in case-ignored order, so the rows need no sorting here.
    const std::vector<QString> names = shell::MediaFilesIn(base, kind);
    ListView1.Reserve(names.size());
    for (const QString& name : names)
        ListView1.Add({ base + name, base, name, text::ExtensionOf(name) });

    if (ListView1.IsEmpty()) {
        LastTrack = -1;
        ShowTouchMessage(QString::fromUtf8("내용이 비어 있거나 찾을 수 없는 폴더입니다!"));
    } else {
        // Three files give rows 0 to 2, so LastTrack is 2.
        LastTrack = ListView1.Count() - 1;
    }
}

bool TfrmKivora::ScanBackgroundFolder()
{
    const QString folder = Settings.BackgroundImageFolder.Get();
    // Zeroed before the checks so every false return leaves the count at 0; the list is cleared
    // only after they pass, and a listing that fails part way keeps the rows added so far.
    BackgroundCount = 0;
    if (folder.isEmpty() || !DriveReady(folder))
        return false;
    const QString base = WithSeparator(folder);
    ListViewBackground.Clear();

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const bool ok = ForEachFolderEntry(base::NativeName(base), [&](std::string_view name, EntryType type) {
        if (type != EntryType::File)
            return;
        const QString decoded = base::NameFromNative(name);
        // Sub-folders and other entries were dropped above; only .jpg and .jpeg names of any case
        // are kept.
        if (!shell::IsJpegName(decoded))
            return;
        ListViewBackground.Add({ base + decoded, {}, {}, {} });
        // A long listing keeps the screen answering keys and timers.
        if (sinceEvents.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    });
    if (!ok)
        return false;
    BackgroundCount = ListViewBackground.Count();
    return true;
}

void TfrmKivora::FindMediaDirectly()
{
    if (!frmTouchFolderFiles)
        return;
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    // The user's files are under home; the program's volume root is "/"
    // once it is installed.
    FolderFiles.StartFolder = QDir::homePath();
    FolderFiles.ShowFolders = true;
    FolderFiles.FontName = Settings.FontName.Get();
    FolderFiles.FontSize = Settings.FontSize;
    FolderFiles.FontColor = Settings.FontColor;
    FolderFiles.MenuColor = Settings.MenuColor;
    // 180 lets the screen show through the browser when transparency is on; 255 is opaque.
    FolderFiles.Alpha = IsOn(Settings.Transparency) ? 180 : 255;
    FolderFiles.Title = QString::fromUtf8("미디어 파일을 선택하세요");
    FolderFiles.BrowseMode = 1;
    FolderFiles.AskBackground = 0;
    FolderFiles.FileFilter = 0;
    FolderFiles.MonitorLeft = m.Left;
    FolderFiles.MonitorWidth = m.Width;
    FolderFiles.MonitorHeight = m.Height;
    // A close without an answer (the window manager's) is a cancel, not the
    // pick of an earlier showing.
    FolderFiles.Chosen = false;
    frmTouchFolderFiles->hide();
    frmTouchFolderFiles->SetAlphaBlend(0);
    frmTouchFolderFiles->ShowModal();
    // Nothing opens unless the browser set Chosen; path and extension come from the same shared
    // block.
    if (FolderFiles.Chosen)
        OpenPickedFile(FolderFiles.ResultPath, FolderFiles.ResultExt);
}

void TfrmKivora::OpenPickedFile(const QString& path, const QString& ext)
{
    // Video and photo switch to their screen mode and return to mode 0 afterwards; music leaves
    // the mode to PlaySingleSongList.
    switch (shell::ClassifyPickedFile(ext)) {
    case shell::PickedKind::Video:
        SetScreenMode(1);
        // A video picked on a media server plays through its server entry, a local one by its
        // path.
        if (FolderFiles.ResultServerEntry)
            PlayServerVideo(path, FolderFiles.ResultServerEntry);
        else
            PlayVideoFile(path);
        SetScreenMode(0);
        break;
    case shell::PickedKind::Music: {
        const QString name = QFileInfo(path).fileName();
        NowPlaying = name;
        ListView1.Clear();
        TPlayListRow row { path, QString(), name, text::ExtensionOf(name) };
        // A song picked on a media server: the server's name and tags for it.
        if (const auto& entry = FolderFiles.ResultServerEntry; entry && entry->Url == path) {
            row.Name = entry->Title;
            row.Ext = ext.mid(1).toLower();
            row.Title = entry->Title;
            row.Artist = entry->Artist;
            row.Album = entry->Album;
            row.CoverUrl = entry->AlbumArtUrl;
        }
        ListView1.Add(std::move(row));
        // The list holds this one row, so the last track is row 0.
        LastTrack = 0;
        // Only a user who asked for a picture per song misses the folder.
        if (!ScanBackgroundFolder() && IsOn(Settings.ShowFolderBackground))
            ShowTouchMessage(QString::fromUtf8("배경 이미지를 찾을 수 없습니다!"));
        PlaySingleSongList();
        break;
    }
    case shell::PickedKind::Photo:
        SetScreenMode(3);
        ShowPhotos(path, 1);
        SetScreenMode(0);
        break;
    case shell::PickedKind::Unsupported:
        ShowTouchMessage(QString::fromUtf8("아직 지원하지 않는 파일 형식입니다!"));
        break;
    }
}

