#include "config/HomeNetwork.h"
#include "dialogs/FolderPicker.h"
#include "dialogs/TouchNotice.h"
#include "dialogs/touch_FolderFiles.h"
#include "platform/Monitors.h"
#include "platform/UserFolders.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/ShellLog.h"
#include "shell/ShellState.h"

namespace {

struct FolderKind {
    const char* word; // ends in a blank: two stand before the rest of the title
    TShortText<250> TSettings::*field;
    const char* changed;
    UserFolderKind usual; // where the browser starts before a folder is set
};

const FolderKind* KindOf(int kind)
{
    static const FolderKind kinds[] = {
        { "비디오가 ", &TSettings::VideoFolder, "비디오 폴더를 바꿨습니다.", UserFolderKind::Videos },
        { "음악 ", &TSettings::AudioFolder, "음악 폴더를 바꿨습니다.", UserFolderKind::Music },
        { "사진이 ", &TSettings::PhotoFolder, "사진 폴더를 바꿨습니다.", UserFolderKind::Pictures },
        { "배경 이미지가 ", &TSettings::BackgroundImageFolder, "배경 이미지 폴더를 바꿨습니다.", UserFolderKind::Pictures },
    };
    return kind >= 1 && kind <= 4 ? &kinds[kind - 1] : nullptr;
}

void FillBrowserAppearance(int alpha)
{
    FolderFiles.FontName = Settings.FontName.Get();
    FolderFiles.FontSize = Settings.FontSize;
    FolderFiles.FontColor = Settings.FontColor;
    FolderFiles.MenuColor = Settings.MenuColor;
    FolderFiles.Alpha = IsOn(Settings.Transparency) ? alpha : 255;
    FolderFiles.ShowFolders = true;
}

std::optional<config::ServerFolder>& ServerFolderOfKind(config::HomeNetwork& network, int kind)
{
    return kind == 1 ? network.video : kind == 2 ? network.music : network.photos;
}

const std::optional<config::ServerFolder>& ServerFolderOfKind(const config::HomeNetwork& network, int kind)
{
    return kind == 1 ? network.video : kind == 2 ? network.music : network.photos;
}

// The companion file is written at once: Kivora.ini cannot hold a server folder.
bool SaveHomeNetwork(const config::HomeNetwork& network)
{
    QString error;
    const bool written = config::WriteHomeNetwork(UserFolder, network, &error);
    if (!written)
        qCWarning(lcShell) << "home network settings not saved:" << error;
    config::SetCurrentHomeNetwork(network);
    return written;
}

} // namespace

void TfrmKivora::ChangeServerMediaFolder(int kind, const dialogs::ServerPlace& place)
{
    const FolderKind* k = KindOf(kind);
    config::HomeNetwork network = config::CurrentHomeNetwork();
    ServerFolderOfKind(network, kind) = config::ServerFolder { place.Udn, place.ContainerIds, place.ShownName() };
    if (!SaveHomeNetwork(network)) {
        ShowTouchMessage(QString::fromUtf8("설정을 저장할 수 없습니다!"));
        return;
    }
    ShowTouchMessage(QString::fromUtf8(k->changed) + QChar(13) + place.ShownName());
}

QString TfrmKivora::PickMediaFolder(int kind)
{
    const FolderKind* k = KindOf(kind);
    if (!k)
        return {};
    // The folder set now, else the user's own folder of that kind: the
    // program's volume root ("/" once installed) holds no one's media.
    return dialogs::PickFolderOnBrowser(QString::fromUtf8(k->word) + QString::fromUtf8(" 들어있는 폴더를 선택하세요"),
                                        StartFolderFor((Settings.*(k->field)).Get(), UserMediaFolder(k->usual)));
}

void TfrmKivora::ChangeMediaFolder(int kind)
{
    const FolderKind* k = KindOf(kind);
    if (!k)
        return;
    const QString folder = PickMediaFolder(kind);
    if (folder.isEmpty())
        return;
    if (FolderFiles.ResultServerPlace) {
        // Background pictures are copied from this computer's disks only.
        if (kind == 4)
            ShowTouchMessage(QString::fromUtf8("배경 이미지를 찾을 수 없습니다!"));
        else
            ChangeServerMediaFolder(kind, *FolderFiles.ResultServerPlace);
        return;
    }
    // A name the settings record cannot keep would be saved changed and
    // then not be found: the folder in use stays.
    if (!TShortText<250>::Holds(folder)) {
        dialogs::ShowTouchNotice(MonitorFor(Settings.StartScreen), dialogs::UnstorableFolderMessage(), folder);
        return;
    }
    // In use at once; written at the next exit question or settings save.
    (Settings.*(k->field)).Set(folder);
    // A folder on this computer replaces one on a media server.
    if (kind <= 3 && ServerFolderOfKind(config::CurrentHomeNetwork(), kind)) {
        config::HomeNetwork network = config::CurrentHomeNetwork();
        ServerFolderOfKind(network, kind).reset();
        SaveHomeNetwork(network);
    }
    ShowTouchMessage(QString::fromUtf8(k->changed) + QChar(13) + folder);
}

void TfrmKivora::BackgroundPicker()
{
    if (!frmTouchFolderFiles)
        return;
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    // Before any background was chosen, the user's pictures.
    FolderFiles.StartFolder = StartFolderFor(LastBackgroundFolder, UserMediaFolder(UserFolderKind::Pictures));
    FillBrowserAppearance(180);
    FolderFiles.Title = QString::fromUtf8("JPG 이미지 파일을 선택하세요");
    FolderFiles.BrowseMode = 1;
    FolderFiles.AskBackground = 1;
    FolderFiles.FileFilter = 3;
    FolderFiles.CurrentFile = Settings.BackgroundImageFile.Get();
    FolderFiles.MonitorLeft = m.Left;
    FolderFiles.MonitorWidth = m.Width;
    FolderFiles.MonitorHeight = m.Height;
    FolderFiles.Chosen = false;
    // Not hidden first: only faded out.
    frmTouchFolderFiles->SetAlphaBlend(0);
    frmTouchFolderFiles->ShowModal();
    if (FolderFiles.Chosen)
        ChangeBackground(FolderFiles.ResultPath);
}
