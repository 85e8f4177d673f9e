/*
 * Picks and plays a video, from the media server set for video in the home network or else from
 * the local video folder, through the touch file browser. ChooseAndPlayVideo fills in the browser,
 * waits for its modal choice, stops the music, and holds screen mode 1 while the video plays
 * before returning to 0.
 */
#include "config/HomeNetwork.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "video/GomX.h"

#include <QFileInfo>

void TfrmKivora::VideoCommand()
{
    // A server folder set for video is used instead of the local folder setting.
    if (const auto& server = config::CurrentHomeNetwork().video) {
        ServerVideoCommand(*server);
        return;
    }
    const QString folder = Settings.VideoFolder.Get();
    // A blank or whitespace-only setting counts as no folder chosen.
    if (folder.trimmed().isEmpty()) {
        ShowTouchMessage(QString::fromUtf8("비디오 폴더를 하나 고르세요!"));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        ShowTouchMessage(QString::fromUtf8("비디오 폴더를 찾을 수 없습니다!"));
        return;
    }
    if (!frmTouchFolderFiles)
        return;
    FolderFiles.StartFolder = folder;
    ChooseAndPlayVideo();
}

void TfrmKivora::ChooseAndPlayVideo()
{
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    frmTouchFolderFiles->hide();
    FolderFiles.ShowFolders = true;
    FolderFiles.FontName = Settings.FontName.Get();
    FolderFiles.FontSize = Settings.FontSize;
    FolderFiles.FontColor = Settings.FontColor;
    FolderFiles.MenuColor = Settings.MenuColor;
    FolderFiles.Alpha = IsOn(Settings.Transparency) ? 200 : 255;
    FolderFiles.Title = QString::fromUtf8("비디오를 선택하세요");
    FolderFiles.BrowseMode = 1;
    FolderFiles.AskBackground = 0;
    FolderFiles.FileFilter = 1;
    FolderFiles.MonitorLeft = m.Left;
    FolderFiles.MonitorWidth = m.Width;
    FolderFiles.MonitorHeight = m.Height;
    FolderFiles.Chosen = false;
    frmTouchFolderFiles->SetAlphaBlend(0);
    frmTouchFolderFiles->ShowModal();
    // Cancelling the browser leaves the music and the screen as they were.
    if (!FolderFiles.Chosen)
        return;

    // The music ends before the video starts.
    StopMusicOutputAndWait();
    imgBlock->hide();
    sLabelFXAudioFile->hide();
    SetScreenMode(1);
    // The browser may have gone from the video folder to a media server.
    if (FolderFiles.ResultServerEntry)
        PlayServerVideo(FolderFiles.ResultPath, FolderFiles.ResultServerEntry);
    else
        PlayVideoFile(FolderFiles.ResultPath);
    // Back to idle once the play call returns.
    SetScreenMode(0);
}

void TfrmKivora::PlayVideoFile(const QString& file)
{
    // Plays on the monitor set for video, which may differ from the start screen the browser used.
    PlayVideo(file, MonitorFor(Settings.VideoScreen).Left, Settings.FontName.Get());
}
