// Renders every touch dialog over the idle main screen of a 1920 x 1080
// monitor with the default settings, composited as a screen shows it (the
// dialog's window alpha blended over the main screen), into PNG files;
// among them a notice as the program shows one, with the reason of a real
// failed request (to a port nobody listens on) under it.
//
//   dialog_screenshots [OUTPUT_FOLDER]     (default: ./screenshots)
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_Message.h"
#include "dialogs/touch_MultiOptions.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "dialogs/touch_RepeatMode.h"
#include "dialogs/touch_TwoOptions.h"
#include "dialogs/touch_Volume.h"
#include "dialogs/RepeatModeState.h"
#include "dialogs/TouchNotice.h"
#include "net/HttpClient.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/ResumePlaces.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"
#include "toolkit/Fonts.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

using screenshots::Composite;
using screenshots::UseOffscreenMonitor;

// A Shot is one dialog picture. fill sets the shared option values that the dialog is shown with,
// and captureAtMs is how long after the capture is scheduled the screen is grabbed. closeKey is
// pressed once the grab is done.
struct Shot {
    const char* file;
    toolkit::Form* dialog;
    std::function<void()> fill;
    int captureAtMs;
    int closeKey; // 0: the dialog closes by itself
    // Used only by the network notice, which goes through dialogs::ShowTouchNotice rather than a
    // plain ShowModal.
    std::function<void()> show = {}; // how the program shows it; ShowModal() when empty
};

// Counts failed captures across all shots; any failure makes main return 1.
int failures = 0;

// Order matters: the options are filled first, then the dialog is reset, then the capture timer is
// queued, and only then is the dialog shown, so the timer fires while the dialog is up.
void Take(QWidget& mainScreen, const Shot& shot, const QString& folder)
{
    shot.fill();
    // The same dialog objects serve several shots (multiOptions twice, folderFiles three times),
    // so each one is hidden and its blend reset before it is shown again.
    shot.dialog->hide();
    shot.dialog->SetAlphaBlend(0);
    QTimer::singleShot(shot.captureAtMs, shot.dialog, [&] {
        const QString path = folder + QLatin1Char('/') + QLatin1String(shot.file);
        // A dialog that is no longer visible when the timer fires gives a null image, and that
        // shot is counted as failed.
        const QImage screen = shot.dialog->isVisible() ? Composite(mainScreen, *shot.dialog) : QImage();
        // Beside the whole screen, the dialog and its surroundings at full size.
        const QRect detail = shot.dialog->geometry().adjusted(-40, -40, 40, 40).intersected(screen.rect());
        QString detailPath = path;
        // Every file name ends in .png, so volume.png gets volume-detail.png beside it.
        detailPath.replace(QLatin1String(".png"), QLatin1String("-detail.png"));
        // Evaluated left to right: a null screen is reported without trying either save, and the
        // detail is saved only after the whole screen.
        if (screen.isNull() || !screen.save(path, "PNG") || !screen.copy(detail).save(detailPath, "PNG")) {
            std::fprintf(stderr, "dialog_screenshots: could not capture %s\n", shot.file);
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        // For closeKey 0 nothing is pressed; the pause shot captures at 50 ms, earlier than the
        // others.
        if (shot.closeKey)
            shot.dialog->PressKey(shot.closeKey);
    });
    if (shot.show)
        shot.show();
    else
        shot.dialog->ShowModal();
}

} // namespace

int main(int argc, char** argv)
{
    // Without an argument the pictures go to ./screenshots under the working folder.
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);
    // Runs before the QApplication exists and is given the output folder.
    UseOffscreenMonitor(folder);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("나리온"));
    toolkit::InstallFontSubstitutions();

    // A fresh program folder: the default settings, no background picture.
    QTemporaryDir appFolder;
    // The temporary folder lives until main returns, so the main screen keeps its program folder
    // for every shot; processing events lets it appear before any dialog is composited over it.
    TfrmKivora mainScreen(appFolder.path());
    mainScreen.FormActivate();
    QApplication::processEvents();

    TfrmMultiOptions multiOptions;
    Tfrm2Options twoOptions;
    TfrmTouchMsg touchMsg;
    TfrmTouchVolume touchVolume;
    TfrmTouchPlayPauseStop playPause;
    TfrmRepeatMode repeatMode(&mainScreen);
    TfrmTouchFolderFiles folderFiles;

    // A video folder with Korean names, more of them than one page holds.
    QTemporaryDir media;
    const QString videos = media.path() + QString::fromUtf8("/내 비디오");
    // Names ending in "/" become folders and the rest become empty files, so the browser shows
    // both folders and files with several extensions.
    for (const char* name : { "가족 여행/", "결혼식/", "아이들 학예회/", "졸업식 2011/", "가족 여행 - 제주도 첫째 날.avi",
                              "가족 여행 - 제주도 둘째 날.avi", "[ Live ] 봄 콘서트.mkv", "결혼 10주년 기념 영상.wmv",
                              "나의 첫 자전거.mp4", "돌잔치.mpg", "막내 생일 파티.flv", "바닷가 산책.avi", "설날 아침.asf",
                              "송년회 노래자랑.wmv", "아버지 칠순 잔치.avi", "여름 휴가 - 강릉.mkv", "운동회 달리기.mp4",
                              "크리스마스 트리 만들기.avi", "할머니 댁 가는 길.mpg", "메모.txt", "표지.jpg" }) {
        const QString path = videos + QLatin1Char('/') + QString::fromUtf8(name);
        if (path.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
        } else {
            QDir().mkpath(videos);
            // Opening for writing creates the empty file, and the temporary QFile closes it at the
            // end of the statement.
            QFile(path).open(QIODevice::WriteOnly);
        }
    }

    // This monitor's left edge, width and height go into every dialog's options, so the dialogs
    // are placed on the screen the program starts on.
    const TMonitor& m = MonitorFor(Settings.StartScreen);
    // The pick-up questions look as the music player and the video window ask them.
    const auto AskPickUp = [&](const QString& title) {
        // Reset first, so nothing from an earlier question carries into this one.
        TwoOps = {};
        TwoOps.Title = title;
        TwoOps.Option1 = QString::fromUtf8("예");
        TwoOps.Option2 = QString::fromUtf8("아니오");
        TwoOps.FontName = Settings.FontName.Get();
        TwoOps.FontSize = Settings.FontSize;
        TwoOps.Alpha = IsOn(Settings.Transparency) ? 230 : 255;
        TwoOps.MenuColor = Settings.MenuColor;
        TwoOps.MonitorLeft = m.Left;
        TwoOps.MonitorWidth = m.Width;
        TwoOps.MonitorHeight = m.Height;
        // The pick-up questions start on option 1, while the exit question starts on option 2.
        TwoOps.InitialOption = 1;
    };
    const bool transparent = IsOn(Settings.Transparency);

    // A request that fails as one without a network does: nothing answers.
    QString refused;
    {
        // The server closes when this block ends, leaving a local port on which nothing listens,
        // so the request below is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        refused = QStringLiteral("http://127.0.0.1:%1/v1/search").arg(closed.serverPort());
    }
    net::HttpClient client;
    // Its Failure and Status become the reason line of the notice shot.
    const net::HttpResponse failed = client.Get(refused);
    // Points the global at the same dialog that the notice shot captures.
    frmTouchMsg = &touchMsg;

    // Shots run in this order and some build on the ones before: function_menu changes only the
    // title, rows, alpha and index of the MultiOps filled for option_menu. browser_drives and
    // browser_empty keep the FolderFiles that browser_files set.
    const Shot shots[] = {
        { "option_menu.png", &multiOptions,
          [&] {
              MultiOps = {};
              MultiOps.Title = QString::fromUtf8("선택하세요");
              // rows[0] lands in Options[1]; the empty strings leave blank rows, as the count of 8
              // still covers them.
              const char* rows[] = { "비디오", "음악", "사진", "인터넷 라디오", "날씨와 뉴스", "<미디어 직접 찾기>", "", "설정" };
              for (int i = 0; i < 8; ++i)
                  MultiOps.Options[i + 1] = QString::fromUtf8(rows[i]);
              MultiOps.FontName = Settings.FontName.Get();
              MultiOps.FontSize = Settings.FontSize;
              MultiOps.Alpha = transparent ? 200 : 255;
              MultiOps.MenuColor = Settings.MenuColor;
              MultiOps.MonitorLeft = m.Left;
              MultiOps.MonitorWidth = m.Width;
              MultiOps.MonitorHeight = m.Height;
              MultiOpsCount = 8;
              MultiOpsResult = 0;
              MultiOpsIndex = 2;
          },
          200, vk::Escape },
        { "function_menu.png", &multiOptions,
          [&] {
              MultiOps.Title = QString::fromUtf8("원하는 기능을 선택하세요");
              const char* rows[] = { "배경화면 바꾸기", "", "내 비디오 폴더 바꾸기", "내 음악 폴더 바꾸기",
                                     "내 사진 폴더 바꾸기", "배경 이미지 폴더 바꾸기", "", "환경설정" };
              for (int i = 0; i < 8; ++i)
                  MultiOps.Options[i + 1] = QString::fromUtf8(rows[i]);
              MultiOps.Alpha = transparent ? 220 : 255;
              MultiOpsIndex = 1;
          },
          200, vk::Escape },
        { "exit_question.png", &twoOptions,
          [&] {
              TwoOps = {};
              TwoOps.Title = QString::fromUtf8("나리온을 닫을까요?");
              TwoOps.Option1 = QString::fromUtf8("예");
              TwoOps.Option2 = QString::fromUtf8("아니오");
              TwoOps.FontName = Settings.FontName.Get();
              TwoOps.FontSize = Settings.FontSize;
              TwoOps.Alpha = 230;
              TwoOps.MenuColor = Settings.MenuColor;
              TwoOps.MonitorLeft = m.Left;
              TwoOps.MonitorWidth = m.Width;
              TwoOps.MonitorHeight = m.Height;
              TwoOps.InitialOption = 2;
          },
          200, vk::Escape },
        { "music_pick_up_question.png", &twoOptions,
          [&] {
              AskPickUp(QString::fromUtf8("이어서 들을까요?"));
          },
          200, vk::Escape },
        { "film_pick_up_question.png", &twoOptions,
          [&] {
              // The fixed position is turned into text by resume::PositionText and put into the
              // title's %1.
              AskPickUp(QString::fromUtf8("이어서 볼까요? (%1부터)").arg(resume::PositionText(3'733'000)));
          },
          200, vk::Escape },
        { "message.png", &touchMsg,
          [&] {
              TouchMsg = {};
              TouchMsg.Message = QString::fromUtf8("나리온 새로운 버전이 나왔습니다!");
              TouchMsg.OKText = QStringLiteral("OK");
              TouchMsg.FontName = Settings.FontName.Get();
              TouchMsg.FontSize = Settings.FontSize;
              TouchMsg.Alpha = transparent ? 220 : 255;
              TouchMsg.MenuColor = Settings.MenuColor;
              TouchMsg.MonitorLeft = m.Left;
              TouchMsg.MonitorWidth = m.Width;
              TouchMsg.MonitorHeight = m.Height;
          },
          200, vk::Escape },
        { "notice_network_error.png", &touchMsg, [] {}, 200, vk::Escape,
          [&] {
              dialogs::ShowTouchNotice(&mainScreen, QString::fromUtf8("날씨 정보를 가져오지 못했습니다"),
                                       net::FailureText(failed.Failure, failed.Status) + QLatin1Char('\r')
                                           + QUrl(refused).host());
          } },
        { "volume.png", &touchVolume,
          [&] {
              TouchVolume = {};
              TouchVolume.Title = QString::fromUtf8("소리 크기");
              TouchVolume.FontName = Settings.FontName.Get();
              TouchVolume.FontSize = Settings.FontSize;
              TouchVolume.MenuColor = Settings.MenuColor;
              TouchVolume.Volume = 180;
              TouchVolume.Alpha = transparent ? 210 : 255;
              TouchVolume.MonitorLeft = m.Left;
              TouchVolume.MonitorWidth = m.Width;
              TouchVolume.MonitorHeight = m.Height;
          },
          200, vk::Escape },
        { "pause.png", &playPause,
          [&] {
              // The overlays show over the music screen: its picture instead of the logo.
              mainScreen.LogoImg->hide();
              mainScreen.imgMusic->show();
              PlayPauseState = 2;
              // Where the music screen shows its own pause picture, in the strip at the bottom.
              PlayPauseLeft = m.Left - 1 + 60;
              PlayPauseTop = m.Height - 180 - 40;
          },
          50, 0 },
        { "repeat_mode.png", &repeatMode, [&] { RepeatMode = 2; }, 200, 0 },
        { "browser_files.png", &folderFiles,
          [&] {
              FolderFiles = {};
              FolderFiles.StartFolder = videos;
              FolderFiles.ShowFolders = true;
              FolderFiles.FontName = Settings.FontName.Get();
              FolderFiles.FontSize = Settings.FontSize;
              FolderFiles.FontColor = Settings.FontColor;
              FolderFiles.MenuColor = Settings.MenuColor;
              FolderFiles.Alpha = transparent ? 200 : 255;
              FolderFiles.Title = QString::fromUtf8("비디오를 선택하세요");
              FolderFiles.BrowseMode = 1;
              FolderFiles.AskBackground = 0;
              FolderFiles.FileFilter = 1;
              FolderFiles.MonitorLeft = m.Left;
              FolderFiles.MonitorWidth = m.Width;
              FolderFiles.MonitorHeight = m.Height;
              // The highlight on a file, as after a few presses of Down.
              QTimer::singleShot(50, &folderFiles, [&] {
                  for (int i = 0; i < 6; ++i)
                      folderFiles.PressKey(vk::Down);
              });
          },
          200, vk::Escape },
        { "browser_drives.png", &folderFiles,
          [&] {
              // The drive list with two shares the desktop has mounted, as
              // GVFS lists them in the user's runtime folder.
              const QString runtime = media.path() + QStringLiteral("/runtime");
              // The share name is kept in the encoded form the mount folder uses.
              const QString share = runtime + QString::fromUtf8("/gvfs/smb-share:server=nas,share=%ec%98%81%ed%99%94");
              QDir().mkpath(share + QString::fromUtf8("/가족 여행"));
              QDir().mkpath(runtime + QStringLiteral("/gvfs/nfs:host=nas,prefix=%2Fvolume1%2Fmusic"));
              // The mounts made here lie under this runtime folder, so the drive list shows them.
              qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
              FolderFiles.StartFolder = share;
              FolderFiles.Title = QString::fromUtf8("비디오를 선택하세요");
              // Left is pressed 50 ms in, starting inside the share, before the grab.
              QTimer::singleShot(50, &folderFiles, [&] { folderFiles.PressKey(vk::Left); });
          },
          200, vk::Escape },
        { "browser_empty.png", &folderFiles,
          [&] {
              // No folders shown and a filter that takes no file: "no contents".
              FolderFiles.ShowFolders = false;
              FolderFiles.FileFilter = 5;
              FolderFiles.Title = QString::fromUtf8("미디어 파일을 선택하세요");
          },
          200, vk::Escape },
    };
    // Each dialog is filled, shown, captured and closed before the next one starts.
    for (const Shot& shot : shots)
        Take(mainScreen, shot, folder);
    return failures == 0 ? 0 : 1;
}
