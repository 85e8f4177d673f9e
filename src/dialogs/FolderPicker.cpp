#include "dialogs/FolderPicker.h"

#include "dialogs/touch_FolderFiles.h"
#include "platform/UserFolders.h"
#include "settings/Settings.h"

#include <QDir>

namespace dialogs {

QString PickFolderOnBrowser(const QString& title, const QString& startFolder)
{
    if (!frmTouchFolderFiles)
        return {};
    frmTouchFolderFiles->hide();
    // The monitor fields stay as they were: a folder is chosen without the
    // background question, the only user of them.
    // The program's own volume ("/" once installed) holds no one's media.
    FolderFiles.StartFolder = StartFolderFor(startFolder, QDir::homePath());
    FolderFiles.FontName = Settings.FontName.Get();
    FolderFiles.FontSize = Settings.FontSize;
    FolderFiles.FontColor = Settings.FontColor;
    FolderFiles.MenuColor = Settings.MenuColor;
    FolderFiles.Alpha = IsOn(Settings.Transparency) ? 200 : 255;
    FolderFiles.ShowFolders = true;
    FolderFiles.Title = title;
    FolderFiles.BrowseMode = 2;
    FolderFiles.AskBackground = 0;
    FolderFiles.FileFilter = 0;
    FolderFiles.Chosen = false;
    frmTouchFolderFiles->SetAlphaBlend(0);
    frmTouchFolderFiles->ShowModal();
    return FolderFiles.Chosen ? FolderFiles.ResultPath : QString();
}

QString UnstorableFolderMessage() { return QString::fromUtf8("이 폴더 이름은 설정 파일에 저장할 수 없습니다"); }

} // namespace dialogs
