// The main screen's music, photos and video from a folder of a media
// server set as the media folder: the songs play through the capture
// device with the server's titles, the pictures show, the video is handed
// over by its address; a server that is not there gives the folder-not-found
// message of its kind.
#include "../music/MusicFixtures.h"
#include "../shell/ShellFixture.h"
#include "MiniDlna.h"
#include "OwnNetwork.h"
#include "ServerFixture.h"
#include "audio/engine/DXAudioOut.h"
#include "audio/engine/device/NullDevice.h"
#include "config/HomeNetwork.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "photos/touch_ImageView.h"
#include "photos/transitions/TransitionView.h"
#include "platform/VirtualKeys.h"
#include "shell/ShellState.h"
#include "video/GomX.h"
#include "video/GomXControl.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <map>

namespace {

// A screen that records each video address passed to PlayVideoFile instead of playing it, so the
// test can check what the browser chose.
class VideoNoting : public TfrmKivora {
public:
    using TfrmKivora::TfrmKivora;
    QStringList played;
    QByteArray subtitle; // the subtitle file's bytes handed over with the video

protected:
    void PlayVideoFile(const QString& file) override
    {
        played << file;
        // VideoSubtitleFile is read inside the call; if it cannot be opened, subtitle stays empty
        // and the subtitle check fails.
        QFile f(VideoSubtitleFile);
        if (f.open(QIODevice::ReadOnly))
            subtitle = f.readAll();
    }
};

// Starts the same suite-wide MiniDLNA as ServerSuite, but on ShellFixture, so the tests can drive
// the main screen and script its dialogs; each test gets its own server list.
class ServerMediaTest : public ShellFixture {
protected:
    static void SetUpTestSuite()
    {
        // When OwnNetworkFailure reports a problem, the suite stops here, before any server or
        // library is made.
        ASSERT_EQ(OwnNetworkFailure(), "");
        server_ = new MiniDlna;
        ASSERT_TRUE(MakeLibrary(server_->MediaDir()));
        ASSERT_TRUE(server_->Start()) << server_->Log().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        ShellFixture::SetUp();
        // The server is added by its description address, and the test waits up to PumpUntil's
        // default 10 s for its UDN. Only then is the list registered as the home servers that
        // stored server folders are resolved through.
        servers_.AddServerAt(server_->DescriptionUrl());
        ASSERT_TRUE(PumpUntil([&] { return servers_.Find(MiniDlna::Udn).has_value(); }));
        upnp::SetHomeServers(&servers_);
    }
    void TearDown() override
    {
        // The screen is destroyed first, while the home network and server list it was built with
        // are still set.
        screen_.reset();
        config::SetCurrentHomeNetwork({});
        upnp::SetHomeServers(nullptr);
        ShellFixture::TearDown();
    }

    // Resolves the titles to container ids on the live server and pairs them with a display name.
    // For example, { "Browse Folders", "Pictures" } gives ids "0", then the Browse Folders id,
    // then the Pictures id, and a name ending in "/ Browse Folders / Pictures". A missing title
    // leaves the id list empty.
    config::ServerFolder Folder(const QStringList& titles)
    {
        return { MiniDlna::Udn, ContainerPath(servers_, titles), QString::fromUtf8("거실 NAS / ") + titles.join(" / ") };
    }

    // Writes the home network file and the settings into the test directory before constructing
    // the screen, which reads both as it starts. The screen is then activated, and its audio
    // device opener is swapped for one that captures sound. Ownership goes to screen_, replacing
    // any earlier screen, and the caller gets a reference.
    template <class Screen = TfrmKivora>
    Screen& Open(const std::function<void(config::HomeNetwork&)>& folders)
    {
        config::HomeNetwork network;
        folders(network);
        // The screen reads the companion file as it starts, as at a real start.
        InitAppPaths(dir_.path());
        QDir().mkpath(UserFolder);
        EXPECT_TRUE(config::WriteHomeNetwork(UserFolder, network));
        // The same network is written to UserFolder and made current in memory; the saving test
        // below checks both copies.
        config::SetCurrentHomeNetwork(network);
        TSettings record {};
        SetDefaultSettings(record);
        record.AudioRepeatMode = 2; // the whole list, in order
        record.ShowFolderBackground = 0;
        record.PhotoRepeatMode = 1;
        record.BackgroundImageFolder.Set(dir_.path());
        EXPECT_TRUE(WriteSettings(record, SettingsPath()));
        auto screen = std::make_unique<Screen>(dir_.path());
        MonitorTable[1] = { 1920, 1080, 1 };
        screen->FormActivate();
        log_ = std::make_shared<audio::device::CaptureLog>();
        // Every device the player opens becomes a NullDevice writing into a fresh log_. The lambda
        // holds its own shared_ptr to the log, so the log lives as long as the opener.
        screen->DXAudioOut1->DeviceOpener = [log = log_](const audio::device::DeviceEntry&, int,
                                                         std::unique_ptr<audio::device::SoundDevice>& device) {
            device = std::make_unique<audio::device::NullDevice>(log);
            return audio::device::DS_OK;
        };
        // The reference is taken before the move, since screen is null afterwards.
        Screen& shown = *screen;
        screen_ = std::move(screen);
        return shown;
    }

    static MiniDlna* server_;
    upnp::MediaServers servers_;
    std::unique_ptr<TfrmKivora> screen_;
    std::shared_ptr<audio::device::CaptureLog> log_;
};

MiniDlna* ServerMediaTest::server_ = nullptr;

TEST_F(ServerMediaTest, MusicFolderOnTheServerPlaysWithTheServersTitles)
{
    TfrmKivora& screen = Open([&](config::HomeNetwork& n) {
        n.music = Folder({ "Browse Folders", "Music", QString::fromUtf8("재즈") });
    });
    std::map<int, QString> shownWhilePlaying; // the row playing -> what the screen said
    QTimer watch;
    // Every 5 ms while music plays, the text on screen is stored under the current track's row, so
    // each row ends up with the last text shown while it played.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (MusicPlaying && CurrentTrack >= 0)
            shownWhilePlaying[CurrentTrack] = NowPlaying;
    });
    watch.start(5);
    screen.StartMusic();
    ASSERT_EQ(ScreenMode, 2) << "music mode did not start";
    ASSERT_EQ(screen.ListView1.Count(), 2);
    // The pitch of each row, by the title the server gives it.
    const std::map<QString, int> pitchOf { { QString::fromUtf8("사랑"), 500 }, { QString::fromUtf8("바다"), 1000 } };
    // The pitches are taken by title rather than assumed in row order, because the server decides
    // the order of the two songs.
    std::vector<int> expected;
    for (int i = 0; i < 2; ++i)
        expected.push_back(pitchOf.at(screen.ListView1.Row(i).Title));
    // Waits up to 20 s for TonesIn to find at least two of the 500 Hz and 1000 Hz tones in the
    // captured stereo 44.1 kHz bytes. The first two tones must then follow the list order.
    ASSERT_TRUE(PumpUntil([&] { return musictest::TonesIn(log_->Bytes(), 2, 44100, { 500, 1000 }).size() >= 2; }, 20000));
    std::vector<int> tones = musictest::TonesIn(log_->Bytes(), 2, 44100, { 500, 1000 });
    tones.resize(2);
    EXPECT_EQ(tones, expected);
    for (int i = 0; i < 2; ++i) {
        const TPlayListRow& row = screen.ListView1.Row(i);
        // The MP3 carries its own tag; the wave carries none the player
        // reads, so its title and artist are the server's.
        const QString want = row.Title == QString::fromUtf8("바다") ? QString::fromUtf8("바다 | 물결") : QString::fromUtf8("사랑 | 가수");
        EXPECT_EQ(shownWhilePlaying[i], want) << i;
        // Each row plays from the server's HTTP address on the loopback interface, not from a
        // local copy.
        EXPECT_TRUE(row.Path.startsWith("http://127.0.0.1:"));
    }
}

TEST_F(ServerMediaTest, PhotoFolderOnTheServerShowsItsPictures)
{
    TfrmTouchImageViewer viewer;
    // The viewer is made the global viewer only for this test; the global is cleared once
    // PhotoCommand returns.
    frmTouchImageViewer = &viewer;
    TfrmKivora& screen = Open([&](config::HomeNetwork& n) { n.photos = Folder({ "Browse Folders", "Pictures" }); });
    QColor shown;
    bool looked = false;
    QTimer poll;
    // Once the viewer is visible and no transition is running, the centre pixel of its picture is
    // sampled once, and the viewer is left with Escape.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (looked || !viewer.isVisible() || viewer.TransitionView1->Busy())
            return;
        const QImage picture = viewer.TransitionView1->ScreenBitmap();
        if (picture.isNull())
            return;
        looked = true;
        shown = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        viewer.PressKey(vk::Escape);
    });
    poll.start(20);
    // After 15 s Escape is pressed regardless, so PhotoCommand returns even if no picture
    // appeared; looked then stays false and the assert fails.
    QTimer::singleShot(15000, &viewer, [&] { viewer.PressKey(vk::Escape); });
    // The checks after this line rely on PhotoCommand returning only once one of the timers has
    // closed the viewer.
    screen.PhotoCommand();
    frmTouchImageViewer = nullptr;
    ASSERT_TRUE(looked) << "the viewer did not show";
    // Only the two JPEGs in Pictures make up the photo list.
    EXPECT_EQ(PhotoList.size(), 2u);
    // The first picture is one of the server's two: pure red or pure blue.
    const bool red = shown.red() > 200 && shown.green() < 60 && shown.blue() < 60;
    const bool blue = shown.blue() > 200 && shown.red() < 60 && shown.green() < 60;
    EXPECT_TRUE(red || blue) << shown.name().toStdString();
}

TEST_F(ServerMediaTest, VideoFolderOnTheServerOpensInTheBrowserAndTheChosenVideoComesWithItsSubtitle)
{
    VideoNoting& screen = Open<VideoNoting>([&](config::HomeNetwork& n) { n.video = Folder({ "Browse Folders", "Video" }); });
    DialogScript script = Script();
    QStringList rows;
    // The script answers one dialog, the folder browser. Its handler waits until browsing has
    // finished and the browser is on a server, records the row texts, selects the clip row and
    // confirms it.
    const int answered = script.Run({ { &browser_,
                                        [&] {},
                                        [&] {
                                            PumpUntil([&] { return !browser_.Browsing() && browser_.ServerPlace().has_value(); });
                                            for (const auto& r : browser_.Rows())
                                                rows << r.Text;
                                            browser_.SelectRow(int(rows.indexOf("clip")));
                                            browser_.PressKey(vk::Return);
                                        } } },
                                      [&] { screen.VideoCommand(); });
    EXPECT_EQ(answered, 1);
    // The browser lists the back entry and the video only; the SRT beside it is not a row.
    EXPECT_EQ(rows, QStringList({ QString::fromUtf8("[ ← 앞으로 ]"), "clip" }));
    ASSERT_EQ(screen.played.size(), 1);
    // The address handed over starts with this server's own loopback port, so the video is not
    // copied before it is played.
    EXPECT_TRUE(screen.played[0].startsWith(QString("http://127.0.0.1:%1/").arg(server_->Port()))) << screen.played[0].toStdString();
    // The subtitle the server offers beside the video comes with it.
    EXPECT_TRUE(screen.subtitle.contains("안녕")) << screen.subtitle.constData();
}

TEST_F(ServerMediaTest, ServerVideoPlaysInTheVideoWindowWithTheServersSubtitle)
{
    TGomX::ForceNullVideo(true);
    TfrmGomX window;
    frmGomX = &window;
    TfrmKivora& screen = Open([&](config::HomeNetwork& n) { n.video = Folder({ "Browse Folders", "Video" }); });
    double position = 0;
    QString subtitle;
    QTimer poll;
    // Once the video window is modal and has passed 0.2 s, the position and the subtitle text are
    // sampled once, and the window is left with Escape.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.IsShowingModal() || window.GomX1->Position() <= 0.2)
            return;
        poll.stop();
        position = window.GomX1->Position();
        subtitle = window.GomX1->SubtitleText();
        window.PressKey(vk::Escape);
    });
    // After 20 s the video is closed regardless, so VideoCommand returns and the checks below
    // report what was missed.
    QTimer::singleShot(20000, &window, [&] { window.CloseVideo(); });
    DialogScript script = Script();
    script.Run({ { &browser_,
                   [&] {},
                   [&] {
                       PumpUntil([&] { return !browser_.Browsing() && browser_.ServerPlace().has_value(); });
                       int row = -1;
                       for (size_t i = 0; i < browser_.Rows().size(); ++i)
                           if (browser_.Rows()[i].Text == "clip")
                               row = int(i);
                       browser_.SelectRow(row);
                       // The poll starts before Return is pressed, so it is already running when
                       // the chosen video opens.
                       poll.start(20);
                       browser_.PressKey(vk::Return);
                   } } },
               [&] { screen.VideoCommand(); });
    frmGomX = nullptr;
    EXPECT_GT(position, 0.2) << "the video did not play";
    EXPECT_EQ(subtitle, QString::fromUtf8("안녕"));
}

TEST_F(ServerMediaTest, ServerFolderChosenAsTheMusicFolderIsKeptInTheCompanionFile)
{
    TfrmKivora& screen = Open([](config::HomeNetwork&) {});
    // Both id chains are resolved before the dialogs run: music opens the browser at that folder,
    // and jazz is the chain expected in the saved file.
    const QStringList music = ContainerPath(servers_, { "Browse Folders", "Music" });
    const QStringList jazz = ContainerPath(servers_, { "Browse Folders", "Music", QString::fromUtf8("재즈") });
    std::string said;
    DialogScript script = Script();
    // Run returns how many dialogs were answered: here 2, the browser and the confirmation
    // message, whose text lands in said.
    EXPECT_EQ(script.Run({ { &browser_, {},
                             [&] {
                                 browser_.ListServer({ MiniDlna::Udn, QString::fromUtf8("거실 NAS"), music, { "Browse Folders", "Music" } });
                                 PumpUntil([&] { return !browser_.Browsing() && browser_.ServerPlace().has_value(); });
                                 browser_.SelectRow(1); // [ 재즈 ]
                                 browser_.PressKey(vk::Return);
                             } },
                           Message(&said) },
                         [&] { screen.ChangeMediaFolder(2); }),
              2);
    // The confirmation joins the name given to ListServer with the titles from the root down to
    // the chosen folder.
    EXPECT_EQ(QString::fromStdString(said), QString::fromUtf8("음악 폴더를 바꿨습니다.\r거실 NAS / Browse Folders / Music / 재즈"));
    const config::HomeNetwork saved = config::ReadHomeNetwork(UserFolder);
    ASSERT_TRUE(saved.music.has_value());
    EXPECT_EQ(saved.music->udn, MiniDlna::Udn);
    EXPECT_EQ(saved.music->containerIds, jazz);
    // The folder in memory must match the one read back from the file.
    EXPECT_EQ(config::CurrentHomeNetwork().music, saved.music);

    // A folder on this computer chosen afterwards takes its place.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QString::fromUtf8("노래")));
    said.clear();
    // Choosing a local folder afterwards removes the server folder from the file and from memory,
    // and the local path, ending in a slash, becomes the audio folder.
    EXPECT_EQ(Script().Run({ Browse(dir_.path(), QString::fromUtf8("[ 노래 ]")), Message(&said) }, [&] { screen.ChangeMediaFolder(2); }), 2);
    EXPECT_FALSE(config::ReadHomeNetwork(UserFolder).music.has_value());
    EXPECT_FALSE(config::CurrentHomeNetwork().music.has_value());
    EXPECT_EQ(Settings.AudioFolder.Get(), dir_.path() + QString::fromUtf8("/노래/"));
}

TEST_F(ServerMediaTest, FolderOnAServerNotFoundGivesTheFolderNotFoundMessage)
{
    // A stored folder under a UDN that is never added to servers_.
    const config::ServerFolder gone { "uuid:00000000-0000-0000-0000-000000000000", { "0", "1" }, QString::fromUtf8("창고 / 음악") };
    const struct {
        const char* what;
        std::function<void(config::HomeNetwork&)> set;
        std::function<void(TfrmKivora&)> command;
        const char* message;
    } cases[] = {
        { "music", [&](config::HomeNetwork& n) { n.music = gone; }, [](TfrmKivora& s) { s.StartMusic(); }, "음악 폴더를 찾을 수 없습니다!" },
        { "photos", [&](config::HomeNetwork& n) { n.photos = gone; }, [](TfrmKivora& s) { s.PhotoCommand(); }, "사진 폴더를 찾을 수 없습니다!" },
        { "video", [&](config::HomeNetwork& n) { n.video = gone; }, [](TfrmKivora& s) { s.VideoCommand(); }, "비디오 폴더를 찾을 수 없습니다!" },
    };
    for (const auto& c : cases) {
        // Each iteration's Open replaces screen_, so the previous case's screen is destroyed
        // before the next starts.
        TfrmKivora& screen = Open(c.set);
        std::string said;
        DialogScript script = Script();
        // Exactly one dialog must come, the message, with no unexpected dialog and the screen left
        // in mode 0.
        EXPECT_EQ(script.Run({ Message(&said) }, [&] { c.command(screen); }), 1) << c.what;
        EXPECT_EQ(said, c.message) << c.what;
        EXPECT_TRUE(script.Unexpected().empty()) << c.what;
        EXPECT_EQ(ScreenMode, 0) << c.what;
    }
}

} // namespace
