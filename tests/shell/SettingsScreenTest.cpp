/*
 * Checks the settings screen opened from the function menu. One test shows that the home-network
 * file is read at start and that a save writes the discover flag while keeping the server folders.
 * The other shows that in music mode a save applies the font, colour, repeat mode and background
 * at once, while a cancel leaves all of them as they were. The fixture registers its settings
 * dialog through the global pointer, and OpenFromFunctionMenu scripts menu row 8 followed by the
 * settings dialog's look and answer.
 */
#include "ShellFixture.h"

#include "config/Config.h"
#include "config/HomeNetwork.h"
#include "dialogs/RepeatModeState.h"
#include "shell/ShellState.h"
#include "toolkit/Colors.h"
#include "toolkit/Shape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>

namespace {

class SettingsScreenTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The settings screen is reached through this global; TearDown clears it before config_ is
        // destroyed.
        frmConfig = &config_;
    }
    void TearDown() override
    {
        frmConfig = nullptr;
        // Reset because one test sets ScreenMode directly.
        ScreenMode = 0;
        ShellFixture::TearDown();
    }

    // Opens the settings screen through the function menu's last row and
    // answers it with `answer`.
    void OpenFromFunctionMenu(TfrmKivora& screen, std::function<void()> look, std::function<void()> answer)
    {
        // Only the menu and the settings dialog are watched, so a different dialog would be
        // neither answered nor reported as unexpected.
        DialogScript script({ &menu_, &config_ });
        const int answered = script.Run({ MenuRow(8), { &config_, std::move(look), std::move(answer) } },
                                        [&] { screen.FunctionMenu(); });
        // 2 means both the menu row and the settings dialog were answered, in that order.
        EXPECT_EQ(answered, 2);
        EXPECT_TRUE(script.Unexpected().empty());
    }

    TfrmConfig config_;
};

TEST_F(SettingsScreenTest, TheHomeNetworkFileIsReadAtStartAndASaveKeepsItsServerFolders)
{
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/USER"));
    {
        QFile file(dir_.path() + "/USER/" + config::HomeNetworkFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Two music.container lines: the save must keep both ids, in order, as the last check
        // reads back.
        file.write("discover-servers=on\nmusic.udn=uuid:nas\nmusic.container=0\nmusic.container=7\nmusic.name=NAS\n");
    }
    auto screen = Create();
    // Create has already read the file, so the music server and the discover flag are current
    // before the settings screen opens.
    ASSERT_TRUE(config::CurrentHomeNetwork().music);
    EXPECT_TRUE(config::CurrentHomeNetwork().discoverServers);
    std::vector<bool> heard;
    QObject listener;
    // Records the discover flag of each Changed notification; a single false entry shows that the
    // save sent exactly one change.
    QObject::connect(config::HomeNetworkEvents(), &config::HomeNetworkNotifier::Changed, &listener,
                     [&](const config::HomeNetwork& now) { heard.push_back(now.discoverServers); });
    bool shownOn = false;
    OpenFromFunctionMenu(
        *screen, [&] { shownOn = config_.ckbDiscoverServers->isChecked(); },
        [&] {
            config_.ckbDiscoverServers->setChecked(false);
            config_.sbtnSaveClick();
        });
    EXPECT_TRUE(shownOn);
    EXPECT_EQ(heard, std::vector<bool> { false });
    // Reads the file back from disk rather than trusting the in-memory copy.
    const config::HomeNetwork saved = config::ReadHomeNetwork(dir_.path() + "/USER");
    EXPECT_FALSE(saved.discoverServers);
    ASSERT_TRUE(saved.music);
    EXPECT_EQ(saved.music->containerIds, (QStringList { "0", "7" }));
}

TEST_F(SettingsScreenTest, ASaveInMusicModeIsAppliedAtOnceACancelIsNot)
{
    for (const bool save : { true, false }) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        auto screen = Create();
        // Set directly, without SetScreenMode, so that only the global says music.
        ScreenMode = 2;
        // A background picture that arrived since the screen was made: only
        // a reload shows it.
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(QDir().mkpath(dir_.path() + "/USER"));
        ASSERT_TRUE(picture.save(dir_.path() + "/USER/background.jpg"));
        ASSERT_TRUE(screen->imgBack->IsEmpty());
        const QString faceBefore = screen->sLabelFXAudioFile->font().family();
        // Starts at the opposite of the expected result, so the final check shows that opening
        // cleared the flag and that only a save set it again.
        SettingsSaved = !save;

        OpenFromFunctionMenu(
            *screen,
            [&] {
                EXPECT_FALSE(SettingsSaved) << "cleared before opening";
                // While the dialog is up, the monitor hint is expected to be the default monitor.
                EXPECT_EQ(MonitorHint, DefaultMonitor);
            },
            [&] {
                config_.edFontName->setText("NanumMyeongjo");
                config_.edFontSize->setText("40");
                config_.shpMenuColor->SetBrushColor(QColor(0x20, 0x40, 0x60));
                // Index 0 is expected to become RepeatMode 1 on save, while a cancel leaves
                // RepeatMode at 2.
                config_.cbAudioRepeatMode->setCurrentIndex(0);
                if (save)
                    config_.sbtnSaveClick();
                else
                    config_.PressKey(27);
            });

        EXPECT_EQ(SettingsSaved, save);
        EXPECT_EQ(ScreenMode, 2);
        if (save) {
            EXPECT_EQ(screen->sLabelFXAudioFile->font().family(), "NanumMyeongjo");
            EXPECT_EQ(screen->sLabelFXAudioFile->font().pointSize(), 40);
            EXPECT_EQ(screen->sLabelFXWaiting->font().family(), "NanumMyeongjo");
            EXPECT_EQ(screen->palette().color(QPalette::Window), QColor(0x20, 0x40, 0x60));
            EXPECT_EQ(RepeatMode, 1);
            EXPECT_FALSE(screen->imgBack->IsEmpty());
            // SavedSettings reads the raw file, so these checks see what reached the disk; after a
            // cancel the default size 30 is still there.
            EXPECT_EQ(SavedSettings().FontSize, 40);
            EXPECT_EQ(SavedSettings().AudioRepeatMode, 1);
        } else {
            EXPECT_EQ(screen->sLabelFXAudioFile->font().family(), faceBefore);
            // Black is the window colour that the default settings give.
            EXPECT_EQ(screen->palette().color(QPalette::Window), QColor(Qt::black));
            EXPECT_EQ(RepeatMode, 2);
            EXPECT_TRUE(screen->imgBack->IsEmpty());
            EXPECT_EQ(SavedSettings().FontSize, 30);
        }
        // Removes the picture so that the next iteration again starts with an empty back image.
        QFile::remove(dir_.path() + "/USER/background.jpg");
    }
}

} // namespace
