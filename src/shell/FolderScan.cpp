// Play lists from folders, the background list, and the picked-file command.
#include "shell/MainScreen.h"

#include "dialogs/touch_FolderFiles.h"
#include "platform/AppPaths.h"
#include "platform/Drives.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/ShellState.h"
#include "text/TextHelpers.h"
#include "video/GomX.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

#include <array>

namespace {

// Whether kind takes a file: its extension, upper case with its dot,
// contains one of the kind's words (".MP3X" contains "MP3").
bool KindTakes(int kind, const QString& fileName)
{
    static const std::array<QStringList, 4> words = {
        QStringList {},
        QStringList { "AVI", "MPG", "WMV", "SWF", "FLV", "MKV", "ASF" },
        QStringList { "MP3", "WAV", "WMA" },
        QStringList { "BMP", "JPG", "GIF", "PNG" },
    };
    if (kind == 0)
        return true;
    // Any kind outside 0 to 3 takes no file.
    if (kind < 1 || kind > 3)
        return false;
    const QString ext = text::ExtensionOf(fileName);
    // A name without an extension is refused by kinds 1 to 3.
    if (ext.isEmpty())
        return false;
    // The match is a substring test, so "clip.xmkv" gives ".XMKV", which kind 1 takes through
    // "MKV".
    const QString dotted = QLatin1Char('.') + ext.toUpper();
    for (const QString& word : words[kind])
        if (dotted.contains(word))
            return true;
    return false;
}

QString WithSeparator(const QString& folder)
{
    // A folder that already ends in the separator is returned unchanged, so base + name never
    // doubles it.
    return folder.endsWith(text::PathSeparator) ? folder : folder + text::PathSeparator;
}

void AddRow(QTreeWidget* list, const QString& path, const QString& folder, const QString& name)
{
    // Built with the list as parent, the item is appended as the last row and owned by the list;
    // the columns are full path, folder, name and extension.
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, path);
    item->setText(1, folder);
    item->setText(2, name);
    item->setText(3, text::ExtensionOf(name));
}

} // namespace

void TfrmKivora::ScanFolder(const QString& folder, int kind)
{
    // Both indices are reset before the list is cleared, so neither points into rows that are
    // gone.
    CurrentTrack = -1;
    LastTrack = -1;
    ListView1->clear();
    ListView1->setColumnCount(4);
    const QString base = WithSeparator(folder);
    // Sorted by name regardless of case, as the disks this program first
    // listed delivered them; here the directory's own order is a jumble.
    const QStringList names =
        QDir(base).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    // Only files the kind takes become rows, in the sorted order, so row numbers follow the names.
    for (const QString& name : names)
        if (KindTakes(kind, name))
            AddRow(ListView1, base + name, base, name);
    // With no row, LastTrack stays -1 and the user is told; otherwise it is the last row index, so
    // 12 files give 11.
    if (ListView1->topLevelItemCount() == 0) {
        LastTrack = -1;
        ShowTouchMessage(QString::fromUtf8("내용이 비어 있거나 찾을 수 없는 폴더입니다!"));
        return;
    }
    LastTrack = ListView1->topLevelItemCount() - 1;
}

bool TfrmKivora::ScanBackgroundFolder()
{
    const QString folder = Settings.BackgroundImageFolder.Get();
    BackgroundCount = 0;
    // A blank or whitespace-only folder, or a drive that is not ready, returns false with a count
    // of 0 but leaves the old rows in the list.
    if (folder.trimmed().isEmpty() || !DriveReady(folder))
        return false;
    const QString base = WithSeparator(folder);
    ListViewBackground->clear();
    const QDir dir(base);
    // Here the list is already cleared, so rows and count agree at zero.
    if (!dir.exists() || !QFileInfo(base).isReadable())
        return false;
    const QStringList names =
        dir.entryList({ QStringLiteral("*.jpg") }, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        auto* item = new QTreeWidgetItem(ListViewBackground);
        item->setText(0, base + name);
    }
    // The count comes from the rows actually added; a folder with no .jpg still returns true with
    // a count of 0.
    BackgroundCount = ListViewBackground->topLevelItemCount();
    return true;
}

void TfrmKivora::FindMediaDirectly()
{
    if (!frmTouchFolderFiles)
        return;
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    // The shared record is reset so a previous pick's Chosen or ResultPath cannot carry over.
    FolderFiles = {};
    FolderFiles.StartFolder = DriveRoot(AppFolder);
    FolderFiles.ShowFolders = true;
    FolderFiles.FontName = Settings.FontName.Get();
    FolderFiles.FontSize = Settings.FontSize;
    FolderFiles.FontColor = Settings.FontColor;
    FolderFiles.MenuColor = Settings.MenuColor;
    FolderFiles.Alpha = IsOn(Settings.Transparency) ? 180 : 255;
    FolderFiles.Title = QString::fromUtf8("미디어 파일을 선택하세요");
    FolderFiles.BrowseMode = 1;
    FolderFiles.AskBackground = 0;
    FolderFiles.FileFilter = 0;
    FolderFiles.MonitorLeft = m.Left;
    FolderFiles.MonitorWidth = m.Width;
    FolderFiles.MonitorHeight = m.Height;
    frmTouchFolderFiles->hide();
    frmTouchFolderFiles->SetAlphaBlend(0);
    frmTouchFolderFiles->ShowModal();
    if (!FolderFiles.Chosen)
        return;

    // Extensions are matched by substring in this order, so one holding both a video and an audio
    // word plays as video; PNG and GIF fall through to the unsupported message.
    const QString ext = FolderFiles.ResultExt.toLower();
    const auto any = [&ext](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (ext.contains(QLatin1String(w)))
                return true;
        return false;
    };
    if (any({ "avi", "mpg", "wmv", "swf", "flv", "mkv", "asf" })) {
        // Mode 1 is set for the video and put back to 0 once PlayVideo returns.
        SetScreenMode(1);
        PlayVideo(FolderFiles.ResultPath, MonitorFor(Settings.VideoScreen).Left, Settings.FontName.Get());
        SetScreenMode(0);
    } else if (any({ "mp3", "wav", "wma" })) {
        StartSingleSong(FolderFiles.ResultPath);
    } else if (any({ "jpg", "bmp" })) {
        SetScreenMode(3);
        ShowPhotos(FolderFiles.ResultPath, 1);
        SetScreenMode(0);
    } else {
        ShowTouchMessage(QString::fromUtf8("아직 지원하지 않는 파일 형식입니다!"));
    }
}

void TfrmKivora::StartSingleSong(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    NowPlaying = name;
    ListView1->clear();
    ListView1->setColumnCount(4);
    // The play list becomes this one song with an empty folder column, so track 0 is the only
    // track.
    AddRow(ListView1, path, QString(), name);
    LastTrack = 0;
    // A missing background folder only warns; the song still plays.
    if (!ScanBackgroundFolder())
        ShowTouchMessage(QString::fromUtf8("배경 이미지를 찾을 수 없습니다!"));
    // The cover is laid out before CurrentTrack and mode 2 are set and the track starts.
    LayoutAlbumArt();
    CurrentTrack = 0;
    SetScreenMode(2);
    PlayTrack(0);
}
