/*
 * Checks the main screen's video command. An empty, blank or absent video folder only brings a
 * message; a chosen file stops the music, plays in video mode and then returns to idle.
 * VideoNoting overrides PlayVideoFile so that no player starts, recording each file together with
 * the mode, the music state and the strip's visibility at the moment of the call. CreateNoting
 * builds such a screen with the given video folder written into the settings.
 */
#include "ShellFixture.h"
#include "SilentWave.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WaveIn.h"
#include "shell/ShellState.h"

#include <QDir>

namespace {

// The main screen with the video window replaced by a note of what it was
// asked to play and what the screen looked like then.
class VideoNoting : public TfrmKivora {
public:
    using TfrmKivora::TfrmKivora;
    QStringList played;
    int modeWhilePlaying = -1;
    // These defaults are the opposite of what a played video should record, so an override that
    // never ran fails the checks.
    bool musicWhilePlaying = true;
    bool stripWhilePlaying = true;

protected:
    // Runs in place of the player, so the snapshot shows the state the screen set up just before
    // playback.
    void PlayVideoFile(const QString& file) override
    {
        played << file;
        modeWhilePlaying = ScreenMode;
        musicWhilePlaying = DXAudioOut1->Playing;
        stripWhilePlaying = imgBlock->isVisible();
    }
};

class VideoCommandTest : public ShellFixture {
protected:
    std::unique_ptr<VideoNoting> CreateNoting(const QString& videoFolder)
    {
        TSettings record {};
        SetDefaultSettings(record);
        record.VideoFolder.Set(videoFolder);
        EXPECT_TRUE(WriteSettings(record, SettingsPath()));
        auto screen = std::make_unique<VideoNoting>(dir_.path());
        MonitorTable[1] = { 1920, 1080, 1 };
        screen->FormActivate();
        return screen;
    }
};

TEST_F(VideoCommandTest, TheVideoFolderIsCheckedFirst)
{
    // Empty and whitespace-only folders share one message; a folder that does not exist gets
    // another.
    const std::pair<QString, const char*> cases[] = {
        { QString(), "비디오 폴더를 하나 고르세요!" },
        { QStringLiteral("  "), "비디오 폴더를 하나 고르세요!" },
        { dir_.path() + "/없는 폴더", "비디오 폴더를 찾을 수 없습니다!" },
    };
    for (const auto& [folder, message] : cases) {
        auto screen = CreateNoting(folder);
        std::string said;
        auto script = Script();
        // Script() watches the browser too, so a browser that opened here would be counted as
        // unexpected.
        EXPECT_EQ(script.Run({ Message(&said) }, [&] { screen->VideoCommand(); }), 1);
        EXPECT_EQ(said, message);
        EXPECT_TRUE(screen->played.isEmpty());
        EXPECT_TRUE(script.Unexpected().empty());
    }
}

TEST_F(VideoCommandTest, AChosenVideoStopsTheMusicPlaysInVideoModeAndReturnsToIdle)
{
    const QString videos = dir_.path() + "/비디오";
    ASSERT_TRUE(QDir().mkpath(videos));
    // Two empty files: only the video should pass the browser's filter.
    QFile(videos + "/영화.mkv").open(QIODevice::WriteOnly);
    QFile(videos + "/노래.mp3").open(QIODevice::WriteOnly);
    auto screen = CreateNoting(videos);
    auto script = Script();

    // Cancelled in the browser: nothing plays, the screen stays as it was.
    EXPECT_EQ(script.Run({ { &browser_, {}, [this] { browser_.PressKey(27); } } }, [&] { screen->VideoCommand(); }), 1);
    EXPECT_TRUE(screen->played.isEmpty());

    const QString song = dir_.path() + "/quiet.wav";
    ASSERT_TRUE(WriteSilentWave(song, 5));
    screen->WaveIn1->SetFileName(song);
    screen->DXAudioOut1->SetInput(screen->WaveIn1.get());
    screen->DXAudioOut1->Run();
    // Music playing, music mode and a visible strip are set up so the snapshot can show that the
    // command changed all three.
    screen->SetScreenMode(2);
    screen->imgBlock->show();
    QStringList listed;
    // Browse lists the folder itself and selects the row showing the video before pressing Enter.
    EXPECT_EQ(script.Run({ Browse(videos, QString::fromUtf8("영화.mkv"), [&] {
                              EXPECT_EQ(FolderFiles.Title, QString::fromUtf8("비디오를 선택하세요"));
                              EXPECT_EQ(FolderFiles.FileFilter, 1);
                              EXPECT_EQ(FolderFiles.BrowseMode, 1);
                              EXPECT_EQ(FolderFiles.StartFolder, videos);
                              EXPECT_EQ(FolderFiles.Alpha, 200);
                              for (const auto& row : browser_.Rows())
                                  listed << row.Text;
                          }) },
                         [&] { screen->VideoCommand(); }),
              1);
    EXPECT_FALSE(listed.contains(QString::fromUtf8("노래.mp3")));
    ASSERT_EQ(screen->played, QStringList { videos + QString::fromUtf8("/영화.mkv") });
    // Mode 1 while playing; afterwards the screen is back at 0.
    EXPECT_EQ(screen->modeWhilePlaying, 1);
    EXPECT_FALSE(screen->musicWhilePlaying);
    EXPECT_FALSE(screen->stripWhilePlaying);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_TRUE(screen->LogoImg->isVisible());
    EXPECT_TRUE(script.Unexpected().empty());
}

} // namespace
