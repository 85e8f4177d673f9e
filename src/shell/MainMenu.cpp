#include "config/HomeNetwork.h"
#include "dialogs/TouchNotice.h"
#include "dialogs/touch_MultiOptions.h"
#include "dialogs/touch_TwoOptions.h"
#include "platform/Monitors.h"
#include "platform/Shell.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "shell/MakerSite.h"
#include "shell/ShellLog.h"
#include "shell/ShellState.h"

#include <QFileInfo>

namespace {

// A dialog's opacity: its own value when the user wants see-through
// dialogs, opaque otherwise.
int DialogAlpha(int alpha) { return IsOn(Settings.Transparency) ? alpha : 255; }

// Look and place of a dialog record: the user's font and colours, the start monitor.
template <class Record>
void FillAppearance(Record& r)
{
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    r.FontName = Settings.FontName.Get();
    r.FontSize = Settings.FontSize;
    r.MenuColor = Settings.MenuColor;
    r.MonitorLeft = m.Left;
    r.MonitorWidth = m.Width;
    r.MonitorHeight = m.Height;
}

// Why a save failed, for the user: the settings' own refusals in Korean,
// what the system said otherwise (in the user's language where it has one).
QString SaveFailureText(const QString& error)
{
    if (error.contains(QLatin1String("read-only")))
        return QString::fromUtf8("읽기 전용 파일입니다.");
    return error;
}

void ShowMenu(const char* title, const std::array<const char*, 8>& rows, int alpha)
{
    MultiOps = {};
    MultiOps.Title = QString::fromUtf8(title);
    for (int i = 0; i < 8; ++i)
        MultiOps.Options[i + 1] = QString::fromUtf8(rows[i]);
    FillAppearance(MultiOps);
    MultiOps.Alpha = DialogAlpha(alpha);
    MultiOpsCount = 8;
    frmMultiOptions->hide();
    frmMultiOptions->SetAlphaBlend(0);
    frmMultiOptions->ShowModal();
}

} // namespace

void TfrmKivora::ShowTouchMessage(const QString& text)
{
    qCDebug(lcShell).noquote() << "message:" << QString(text).replace(QChar(13), QLatin1String(" / "));
    dialogs::ShowTouchNotice(MonitorFor(Settings.StartScreen), text);
}

void TfrmKivora::MainMenu()
{
    if (!frmMultiOptions)
        return;
    MultiOpsIndex = LastMenuChoice;
    MultiOpsResult = 0;
    ShowMenu("선택하세요", { "비디오", "음악", "사진", "인터넷 라디오", "날씨와 뉴스", "<미디어 직접 찾기>", "", "설정" }, 200);
    if (MultiOpsResult == 0)
        return;
    LastMenuChoice = MultiOpsIndex;
    switch (MultiOpsIndex) {
    case 1: VideoCommand(); break;
    case 2: StartMusic(); break;
    case 3: PhotoCommand(); break;
    case 4: RadioCommand(); break;
    case 5: WeatherAndNewsCommand(); break;
    case 6: FindMediaDirectly(); break;
    case 8: FunctionMenu(); break;
    default: break;
    }
}

void TfrmKivora::FunctionMenu()
{
    if (!frmMultiOptions)
        return;
    MultiOpsResult = 0;
    MultiOpsIndex = 1;
    ShowMenu("원하는 기능을 선택하세요",
             { "배경화면 바꾸기", "", "내 비디오 폴더 바꾸기", "내 음악 폴더 바꾸기", "내 사진 폴더 바꾸기",
               "배경 이미지 폴더 바꾸기", "", "환경설정" },
             220);
    if (MultiOpsResult == 0)
        return;
    switch (MultiOpsIndex) {
    case 1: BackgroundPicker(); break;
    case 3: ChangeMediaFolder(1); break;
    case 4: ChangeMediaFolder(2); break;
    case 5: ChangeMediaFolder(3); break;
    case 6: ChangeMediaFolder(4); break;
    case 8: SettingsScreenCommand(); break;
    default: break;
    }
}

void TfrmKivora::PhotoCommand()
{
    if (const auto& server = config::CurrentHomeNetwork().photos) {
        ServerPhotoCommand(*server);
        return;
    }
    const QString folder = Settings.PhotoFolder.Get();
    if (folder.trimmed().isEmpty()) {
        ShowTouchMessage(QString::fromUtf8("사진 폴더를 하나 고르세요!"));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        ShowTouchMessage(QString::fromUtf8("사진 폴더를 찾을 수 없습니다!"));
        return;
    }
    // Over music these only mark and unmark the show: the music plays on.
    SetScreenMode(3);
    ShowPhotos(folder, 2);
    SetScreenMode(0);
}

void TfrmKivora::ConfirmExit()
{
    // Saved whatever the answer. A failed save is shown, and the question
    // still comes: a user whose program folder cannot be written must be
    // able to leave. Settings that cannot be kept at all were announced at
    // start; saying so again at every exit would only nag.
    QString error;
    if (!WriteSettings(&error)) {
        qCWarning(lcShell) << "settings not saved:" << SettingsFile << error;
        if (!SettingsInMemoryOnly())
            ShowTouchMessage(QString::fromUtf8("설정을 저장할 수 없습니다!") + QChar(13) + SettingsFile + QChar(13)
                             + SaveFailureText(error));
    }
    if (!frm2Options)
        return;
    frm2Options->hide();
    TwoOps = {};
    TwoOps.Title = QString::fromUtf8("나리온을 닫을까요?");
    TwoOps.Option1 = QString::fromUtf8("예");
    TwoOps.Option2 = QString::fromUtf8("아니오");
    FillAppearance(TwoOps);
    TwoOps.Alpha = 230; // see-through also without transparency
    TwoOps.InitialOption = 2;
    frm2Options->SetAlphaBlend(0);
    frm2Options->ShowModal();
    if (TwoOps.Answered != 0 && TwoOps.ChosenOption == 1)
        EndProgram();
}

void TfrmKivora::sLabelFXOFFClick() { ConfirmExit(); }

void TfrmKivora::LogoImgClick()
{
    // Until the maker has a site, the logo is only a logo.
    const QString site = QString::fromLatin1(shell::MakerHomePage);
    if (!shell::IsPlaceholderSite(site))
        (void)ShellOpen(site);
}
