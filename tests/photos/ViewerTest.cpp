/*
 * Drives the photo viewer form through scripted runs and checks what it shows. Each test writes
 * small one-colour photos into a temporary folder, records their colours by path, opens the viewer
 * modally through Run and compares the centre pixel of the displayed frame with the expected
 * colour. Settings and the photo list are globals (ImageViewer, PhotoList, PhotoIndex, PhotoLast,
 * SlideShowRunning) that SetUp resets and the steps read directly. Run holds each step back until
 * the viewer is up and no transition is busy, stops the slide timer before the first one, and ends
 * with Escape. A few tests check pure helpers and the skip notice without the viewer.
 */
#include "../dialogs/ModalScript.h"
#include "HostileFiles.h"
#include "PhotoFixtures.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "photos/PhotoList.h"
#include "photos/touch_ImageView.h"
#include "photos/transitions/TransitionView.h"
#include "photos/SkipNotice.h"
#include "platform/VirtualKeys.h"

#include "NoticeReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class ViewerTest : public ::testing::Test {
protected:
    // ImageViewer is global and outlives each test, so it is filled afresh here; ViewMode 2 with
    // the folder as ViewPath is the folder case, while later tests switch to 0 with their own
    // PhotoList or to 1 with a single file as ViewPath.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ImageViewer = {};
        ImageViewer.ViewPath = dir_.path();
        ImageViewer.ViewMode = 2;
        ImageViewer.FontName = QStringLiteral("NanumGothic");
        ImageViewer.FontSize = 24;
        ImageViewer.FontColor = 0x00ffffff;
        ImageViewer.MenuColor = 0x00402010;
        ImageViewer.Alpha = 255;
        ImageViewer.PhotoInterval = 5;
        ImageViewer.PhotoRepeatMode = 2;
        ImageViewer.PhotoSlideEffect = 0;
        ImageViewer.OriginalSizePhoto = 0;
        ImageViewer.MonitorLeft = 1;
    }

    // A photo of one colour; the extension picks the format.
    QString AddPhoto(const QString& name, QColor colour, QSize size = { 64, 48 })
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = dir_.path() + "/" + name;
        // Only the last suffix, lower-cased, picks the encoder: png and bmp get their own, and
        // every other name, "JPEG" included, gets a JPEG.
        const QString ext = name.section('.', -1).toLower();
        const QByteArray bytes = ext == "png" ? fixtures::PngBytes(img) : ext == "bmp" ? fixtures::BmpBytes(img)
                                                                                        : fixtures::JpegBytes(img);
        EXPECT_TRUE(fixtures::WriteFile(path, bytes));
        // Keyed by full path, which is what ColourOf looks up through PhotoList; a photo not added
        // here makes ColourOf throw std::out_of_range.
        colours_[path] = colour;
        return path;
    }

    // Runs the viewer modally; each step runs when the viewer is up and no
    // transition runs, and Escape follows the last one. Before the first
    // step the slide timer is noted and stopped, so that only the steps
    // change photos.
    ModalRun Run(std::vector<std::function<void()>> steps)
    {
        PrepareToShow(viewer_);
        std::size_t next = 0;
        // Keeps a poll tick that arrives while a step is still running, for instance from an event
        // loop the step spins, from starting the next step inside it.
        bool inStep = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (inStep || !viewer_.isVisible() || viewer_.TransitionView1->Busy())
                return;
            inStep = true;
            if (next == 0) {
                timerStarted_ = viewer_.Timer1->isActive();
                viewer_.Timer1->stop();
            }
            // After the last step each further tick presses Escape while the viewer stays visible;
            // once it hides, the modal run returns.
            if (next < steps.size())
                steps[next++]();
            else if (viewer_.isVisible())
                viewer_.PressKey(vk::Escape);
            inStep = false;
        });
        poll.start();
        // A run not closed within 30 seconds is reported as timed out; comparing next with the
        // step count then shows whether every step got its turn.
        const ModalRun run = RunModal(viewer_, {}, 30000);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(next, steps.size());
        return run;
    }

    // The colour in the middle of the frame on display.
    QColor Shown() const
    {
        const QImage frame = viewer_.TransitionView1->ScreenBitmap();
        return frame.isNull() ? QColor() : frame.pixelColor(frame.width() / 2, frame.height() / 2);
    }
    QColor ColourOf(int index) const { return colours_.at(PhotoList.at(std::size_t(index)).FullPath); }

    static bool Near(QColor a, QColor b)
    {
        // Each channel may differ by at most 11, room for JPEG loss: red 255 matches 244 but not
        // 243.
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
            && std::abs(a.blue() - b.blue()) < 12;
    }

    QTemporaryDir dir_;
    TfrmTouchImageViewer viewer_;
    std::map<QString, QColor> colours_;
    // The viewer never stops the show for a dialog: a notice here is a fault.
    NoticeReader notices_;
    bool timerStarted_ = false; // the slide timer ran when the first step came
};

} // namespace

// Case does not matter (d.Bmp, j.TIF, .hidden.PNG) and only the last suffix counts (h.png.txt),
// while look-alikes fall both ways: f.jpgx in, b.JPEG, o.heics and p.xwebp out.
TEST(PhotoListTest, PicturesAreTakenByTheirExtension)
{
    struct Case {
        const char* name;
        bool photo;
    } cases[] = {
        { "a.jpg", true }, { "b.JPEG", false }, { "c.png", true }, { "d.Bmp", true },  { "e.gif", true },
        { "f.jpgx", true }, { "g.txt", false }, { "noext", false }, { "h.png.txt", false }, { ".hidden.PNG", true },
        { "i.webp", true }, { "j.TIF", true }, { "k.tiff", true }, { "l.HEIC", true }, { "m.heif", true },
        { "n.avif", true }, { "o.heics", false }, { "p.xwebp", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(photos::IsPhotoFileName(QString::fromLatin1(c.name)), c.photo) << c.name;

    // With last index 2, the next after 2 wraps to 0 and the previous before 0 wraps to 2.
    EXPECT_EQ(photos::NextInOrder(2, 2), 0);
    EXPECT_EQ(photos::PreviousInOrder(0, 2), 2);
    EXPECT_EQ(photos::ShuffledIndex(0, 1), 0);
    EXPECT_EQ(photos::ShuffledIndex(1, 3), 2);
}

TEST_F(ViewerTest, AFolderOfJpgJpegAndPngGivesTwoPhotos)
{
    AddPhoto("a.jpg", Qt::red);
    AddPhoto("b.JPEG", Qt::green);
    AddPhoto("c.png", Qt::blue);
    QDir(dir_.path()).mkdir("d.jpg"); // a folder is never a photo
    // b.JPEG is not a photo, so the list holds a.jpg and c.png, PhotoLast is 1 and the show starts
    // at 0; Folder keeps its trailing slash so FullPath is a plain join.
    Run({ [&] {
        EXPECT_EQ(PhotoList.size(), 2u);
        EXPECT_EQ(PhotoLast, 1);
        EXPECT_EQ(PhotoIndex, 0);
        for (const auto& entry : PhotoList) {
            EXPECT_EQ(entry.Folder, dir_.path() + "/");
            EXPECT_EQ(entry.FullPath, entry.Folder + entry.FileName);
        }
        EXPECT_TRUE(Near(Shown(), ColourOf(0)));
    } });
}

TEST_F(ViewerTest, PhotosOfTodaysPhonesAndCamerasAreShownInTurn)
{
    QImage red(64, 48, QImage::Format_RGB32), green(red.size(), red.format()), blue(red.size(), red.format()),
        grey(red.size(), red.format());
    red.fill(Qt::red);
    green.fill(Qt::green);
    blue.fill(Qt::blue);
    grey.fill(Qt::gray);
    const struct {
        const char* name;
        QByteArray bytes;
        QColor colour;
    } photos[] = {
        { "a.heic", fixtures::HeifBytes(red), Qt::red },   { "b.webp", fixtures::QtBytes(green, "WEBP"), Qt::green },
        { "c.tif", fixtures::QtBytes(blue, "TIFF"), Qt::blue }, { "d.avif", fixtures::HeifBytes(grey, { "-A" }), Qt::gray },
    };
    for (const auto& p : photos) {
        // An empty result means heif-enc or a Qt image plug-in is missing, and the test stops
        // rather than check an empty file.
        ASSERT_FALSE(p.bytes.isEmpty()) << p.name;
        ASSERT_TRUE(fixtures::WriteFile(dir_.path() + "/" + p.name, p.bytes));
        colours_[dir_.path() + "/" + p.name] = p.colour;
    }
    std::set<int> seen;
    std::vector<std::function<void()>> steps;
    for (std::size_t i = 0; i < std::size(photos); ++i) {
        steps.push_back([&, i] {
            ASSERT_EQ(PhotoList.size(), std::size(photos));
            seen.insert(PhotoIndex);
            EXPECT_TRUE(Near(Shown(), ColourOf(PhotoIndex))) << PhotoList.at(std::size_t(PhotoIndex)).FileName.toStdString();
            // Every step but the last moves right once, so four steps visit four indices and seen
            // proves each photo was shown.
            if (i + 1 < std::size(photos))
                viewer_.PressKey(vk::Right);
        });
    }
    Run(steps);
    EXPECT_EQ(seen.size(), std::size(photos));
}

TEST_F(ViewerTest, RightFromTheLastShowsTheFirstAndLeftFromTheFirstTheLast)
{
    AddPhoto("one.jpg", Qt::red);
    AddPhoto("two.png", Qt::green);
    AddPhoto("three.bmp", Qt::blue);
    const auto press = [&](int key, int expected) {
        return [&, key, expected] {
            viewer_.PressKey(key);
            EXPECT_EQ(PhotoIndex, expected);
            EXPECT_TRUE(Near(Shown(), ColourOf(expected))) << Shown().name().toStdString();
        };
    };
    // Indices run 0 to 2: Left from 0 wraps to 2, Right from 2 wraps to 0, and the media track
    // keys move like the arrows.
    Run({ [&] {
             // The next photo is decoded ahead while this one shows.
             viewer_.LookAhead().WaitIdle();
             // WaitIdle lets the look-ahead finish, so IsReady with the viewer's own request shows
             // photo 1 was decoded before it was asked for.
             EXPECT_TRUE(viewer_.LookAhead().IsReady(PhotoList[1].FullPath, viewer_.Request()));
         },
          press(vk::Left, 2), press(vk::Right, 0), press(vk::Right, 1), press(vk::Right, 2), press(vk::Right, 0),
          press(vk::MediaPrevTrack, 2), press(vk::MediaNextTrack, 0) });
    EXPECT_EQ(notices_.Count(), 0);
    EXPECT_FALSE(viewer_.lbSkipped->isVisible());
}

TEST_F(ViewerTest, ShuffleShowsPhotoZeroOnlyAtTheStart)
{
    ImageViewer.PhotoRepeatMode = 3;
    const QString only = AddPhoto("only.jpg", Qt::yellow);
    // With a single photo shuffling has nowhere else to go, so every tick stays at 0.
    Run({ [&] {
        for (int tick = 0; tick < 3; ++tick) {
            viewer_.Timer1Timer();
            EXPECT_EQ(PhotoIndex, 0);
        }
        EXPECT_TRUE(Near(Shown(), Qt::yellow));
    } });

    // The same viewer opens again on a folder now holding three photos; over six ticks index 0
    // never comes back.
    AddPhoto("two.jpg", Qt::green);
    AddPhoto("three.jpg", Qt::blue);
    std::set<int> seen;
    Run({ [&] {
        for (int tick = 0; tick < 6; ++tick) {
            viewer_.Timer1Timer();
            seen.insert(PhotoIndex);
            EXPECT_TRUE(Near(Shown(), ColourOf(PhotoIndex)));
        }
    } });
    EXPECT_EQ(seen.count(0), 0u);
}

TEST_F(ViewerTest, RepeatModeOneHasNoTimerUntilSpace)
{
    TfrmTouchPlayPauseStop overlay;
    // The overlay is reached through a global pointer, so it points at this local form only for
    // the run and is cleared before the form is destroyed.
    frmTouchPlayPauseStop = &overlay;
    ImageViewer.PhotoRepeatMode = 1;
    AddPhoto("a.jpg", Qt::red);
    AddPhoto("b.jpg", Qt::blue);
    // In repeat mode 1 no timer starts, and moving right changes the photo without starting one.
    Run({ [&] {
             EXPECT_FALSE(timerStarted_);
             EXPECT_EQ(SlideShowRunning, 0);
             viewer_.PressKey(vk::Right);
             EXPECT_EQ(PhotoIndex, 1);
             EXPECT_FALSE(viewer_.Timer1->isActive());
         },
          [&] {
              viewer_.PressKey(vk::Space);
              EXPECT_EQ(PlayPauseState, 1);
              // Centred on the viewer.
              EXPECT_EQ(PlayPauseLeft, ImageViewer.MonitorLeft + (viewer_.width() - overlay.width()) / 2);
              // Both offsets centre the overlay, left shifted by MonitorLeft: a 1920-wide viewer
              // and a 400-wide overlay give 1 + 760 = 761.
              EXPECT_EQ(PlayPauseTop, (viewer_.height() - overlay.height()) / 2);
              EXPECT_TRUE(viewer_.Timer1->isActive());
              EXPECT_EQ(viewer_.Timer1->interval(), 1000); // no slide show has set it yet
              EXPECT_EQ(SlideShowRunning, -1);
              // The ticks go on in list order (given here, not by the clock).
              viewer_.Timer1->stop();
              // With two photos, the tick from index 1 wraps to 0.
              viewer_.Timer1Timer();
              EXPECT_EQ(PhotoIndex, 0);
          },
          [&] {
              // The timer is started again so the play/pause key is seen stopping it; state 2
              // leaves no slide show running.
              viewer_.Timer1->start();
              viewer_.PressKey(vk::MediaPlayPause);
              EXPECT_EQ(PlayPauseState, 2);
              EXPECT_FALSE(viewer_.Timer1->isActive());
              EXPECT_EQ(SlideShowRunning, 0);
          } });
    frmTouchPlayPauseStop = nullptr;
}

TEST_F(ViewerTest, ASlideShowStartsItsTimerWithTheInterval)
{
    ImageViewer.PhotoInterval = 7;
    AddPhoto("a.jpg", Qt::red);
    Run({ [&] {
        EXPECT_TRUE(timerStarted_);
        // PhotoInterval is in seconds: 7 gives a 7000 ms timer.
        EXPECT_EQ(viewer_.Timer1->interval(), 7000);
        EXPECT_EQ(SlideShowRunning, -1);
        viewer_.Timer1->start(); // Escape must stop it
    } });
    EXPECT_FALSE(viewer_.Timer1->isActive());
    EXPECT_FALSE(viewer_.isVisible());
}

TEST_F(ViewerTest, TheEffectIsRandomWhenOnAndStyleZeroWhenOff)
{
    AddPhoto("a.jpg", Qt::red);
    AddPhoto("b.jpg", Qt::blue);
    std::set<int> styles;
    Run({ [&] {
        for (int i = 0; i < 3; ++i) {
            viewer_.PressKey(vk::Right);
            // With PhotoSlideEffect 0 every change uses style 0; with -1 four changes must give
            // more than one style, each within 0 to 174.
            EXPECT_EQ(viewer_.TransitionView1->Style(), 0);
        }
        ImageViewer.PhotoSlideEffect = -1;
        for (int i = 0; i < 4; ++i) {
            viewer_.PressKey(vk::Right);
            styles.insert(viewer_.TransitionView1->Style());
        }
    } });
    EXPECT_GT(styles.size(), 1u);
    for (const int style : styles) {
        EXPECT_GE(style, 0);
        EXPECT_LE(style, 174);
    }
}

TEST_F(ViewerTest, NoPicturesShowsTheNoticeAndEscapeCloses)
{
    const QString empty = dir_.path() + "/empty", textOnly = dir_.path() + "/text";
    QDir(dir_.path()).mkdir("empty");
    QDir(dir_.path()).mkdir("text");
    fixtures::WriteFile(textOnly + "/notes.txt", "hello");
    // A folder that does not exist, an empty one and one holding only a text file must all lead to
    // the same empty screen.
    for (const QString& folder : { dir_.path() + "/missing", empty, textOnly }) {
        SCOPED_TRACE(folder.toStdString());
        ImageViewer.ViewPath = folder;
        const ModalRun run = Run({ [&] {
            EXPECT_TRUE(viewer_.lbEmptyImage->isVisible());
            EXPECT_EQ(viewer_.lbEmptyImage->text(), QString::fromUtf8("이미지가 없습니다"));
            EXPECT_FALSE(viewer_.TransitionView1->isVisible());
            EXPECT_FALSE(timerStarted_);
            EXPECT_EQ(SlideShowRunning, 0);
            // Centred in the window.
            const QRect label = viewer_.lbEmptyImage->geometry();
            // The label's centre may be one pixel off the window's, room for integer halving of
            // odd sizes.
            EXPECT_LE(std::abs(label.center().x() - viewer_.width() / 2), 1);
            EXPECT_LE(std::abs(label.center().y() - viewer_.height() / 2), 1);
            // Nothing to step through.
            viewer_.PressKey(vk::Right);
            viewer_.PressKey(vk::Left);
        } });
        EXPECT_FALSE(run.timedOut);
        // Arrow keys on the empty screen neither hang the run nor fill the list.
        EXPECT_TRUE(PhotoList.empty());
    }
}

TEST_F(ViewerTest, AnUndecodablePhotoIsSkippedWithANoticeAndTheShowGoesOn)
{
    // The list in a known order: a good photo, one that is not a picture, another good one.
    const QString a = AddPhoto("a.jpg", Qt::red);
    const QString broken = dir_.path() + "/broken.jpg";
    fixtures::WriteFile(broken, "this is text, not a photo");
    const QString b = AddPhoto("b.jpg", Qt::green);
    // ViewMode 0 keeps the list set here, in a known order with the broken file at index 1.
    ImageViewer.ViewMode = 0;
    PhotoList = { photos::SinglePhoto(a), photos::SinglePhoto(broken), photos::SinglePhoto(b) };
    PhotoIndex = 0;
    PhotoLast = 2;
    Run({ [&] {
        EXPECT_FALSE(viewer_.lbSkipped->isVisible());
        // The tick that comes to the broken photo shows the one after it at once.
        viewer_.Timer1Timer();
        // One tick from 0 lands on the broken file, passes it and shows index 2 at once, with the
        // notice naming the file.
        EXPECT_EQ(PhotoIndex, 2);
        EXPECT_TRUE(Near(Shown(), Qt::green));
        EXPECT_TRUE(viewer_.lbSkipped->isVisible());
        EXPECT_EQ(viewer_.lbSkipped->Line(), QString::fromUtf8("사진을 보여줄 수 없어 건너뜁니다"));
        EXPECT_TRUE(viewer_.lbSkipped->Detail().startsWith("broken.jpg")) << viewer_.lbSkipped->Detail().toStdString();
        // Over the photo, low in the window, and the show goes on.
        const QRect notice = viewer_.lbSkipped->geometry();
        EXPECT_TRUE(viewer_.rect().contains(notice));
        EXPECT_GT(notice.top(), viewer_.height() / 2);
        EXPECT_EQ(SlideShowRunning, -1);
        // Backwards past it, the same; once told, it is passed over quietly.
        viewer_.lbSkipped->hide();
        // Left from 2 passes the broken file again; it was noticed before, so the notice stays
        // hidden.
        viewer_.PressKey(vk::Left);
        EXPECT_EQ(PhotoIndex, 0);
        EXPECT_TRUE(Near(Shown(), Qt::red));
        EXPECT_FALSE(viewer_.lbSkipped->isVisible());
        viewer_.Timer1Timer();
        EXPECT_EQ(PhotoIndex, 2);
    } });
    EXPECT_TRUE(timerStarted_);
    EXPECT_EQ(notices_.Count(), 0);
}

TEST_F(ViewerTest, TheSkipNoticeGoesByItself)
{
    using photos::SkipNotice;
    QWidget window;
    window.resize(1920, 1080);
    SkipNotice notice(&window);
    window.show();
    // With a 1920-wide window the notice may be at most 1536 pixels wide, four fifths of it,
    // however long the reason.
    notice.Show(QString::fromUtf8("사진을 보여줄 수 없어 건너뜁니다"), QString(400, QLatin1Char('x')), "NanumGothic");
    EXPECT_TRUE(notice.isVisible());
    EXPECT_LE(notice.width(), 1920 * 4 / 5) << "a long reason is shortened";
    EXPECT_EQ(notice.geometry(), photos::SkipNoticeArea(window.size(), notice.size()));
    QElapsedTimer clock;
    clock.start();
    double fading = -1;
    // Events are pumped 20 ms at a time until the notice hides, giving up 2 seconds after hold and
    // fade should have ended.
    while (notice.isVisible() && clock.elapsed() < SkipNotice::HoldMs + SkipNotice::FadeMs + 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The 200 ms margin before HoldMs keeps timer jitter from failing the hold check.
        if (clock.elapsed() < SkipNotice::HoldMs - 200) {
            ASSERT_EQ(notice.Opacity(), 1.0) << "it holds first";
        }
        if (notice.Opacity() > 0 && notice.Opacity() < 1)
            fading = notice.Opacity();
    }
    EXPECT_FALSE(notice.isVisible());
    EXPECT_GE(clock.elapsed(), SkipNotice::HoldMs);
    EXPECT_GT(fading, 0) << "it fades rather than vanishing";

    struct Case {
        QSize window, notice;
        QRect area;
    };
    // The notice is centred across and ends a twelfth of the window height above the bottom: (1920
    // - 600) / 2 = 660 and 1080 - 90 - 150 = 840; (1280 - 500) / 2 = 390 and 720 - 60 - 140 = 520.
    for (const Case& c : { Case { { 1920, 1080 }, { 600, 150 }, { 660, 1080 - 90 - 150, 600, 150 } },
                           Case { { 1280, 720 }, { 500, 140 }, { 390, 720 - 60 - 140, 500, 140 } } })
        EXPECT_EQ(photos::SkipNoticeArea(c.window, c.notice), c.area);
}

TEST_F(ViewerTest, AFirstPhotoThatFailsGivesWayToTheNextAndNoneLeavesTheEmptyScreen)
{
    const QString broken = dir_.path() + "/broken.jpg";
    const QString empty = dir_.path() + "/empty.png";
    fixtures::WriteFile(broken, "not a photo");
    fixtures::WriteFile(empty, "");
    // A name that would read backwards on the screen is noticed as text.
    const QString disguised = dir_.path() + QString::fromUtf8("/evil\u202Egpj.mp4");
    // The name holds a right-to-left override character; the notice must show it without that
    // character, as evilgpj.mp4.
    fixtures::WriteFile(disguised, "not a photo either");
    const QString good = AddPhoto("good.jpg", Qt::blue);
    struct Case {
        const char* name;
        std::vector<QString> photos;
        int shown;          // -1: none can be
        const char* noticed; // the last one passed over
    };
    // Each case gives the list, the index that ends on screen or -1, and the file noticed last:
    // with broken then empty, that is empty.png.
    const Case cases[] = {
        { "broken, then good", { broken, good }, 1, "broken.jpg" },
        { "two broken, then good", { broken, empty, good }, 2, "empty.png" },
        { "all broken", { broken, empty }, -1, "empty.png" },
        { "a single broken file", { broken }, -1, "broken.jpg" },
        { "a name with a direction override", { disguised, good }, 1, "evilgpj.mp4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One viewer serves every case, so list, index and last index are set again before each
        // run.
        ImageViewer.ViewMode = 0;
        PhotoList.clear();
        for (const QString& path : c.photos)
            PhotoList.push_back(photos::SinglePhoto(path));
        PhotoIndex = 0;
        PhotoLast = int(PhotoList.size()) - 1;
        Run({ [&] {
            EXPECT_TRUE(viewer_.lbSkipped->isVisible());
            EXPECT_TRUE(viewer_.lbSkipped->Detail().startsWith(c.noticed)) << viewer_.lbSkipped->Detail().toStdString();
            // Cases with a good photo end on it, in blue, with the slide timer having run.
            if (c.shown >= 0) {
                EXPECT_EQ(PhotoIndex, c.shown);
                EXPECT_TRUE(Near(Shown(), Qt::blue));
                EXPECT_TRUE(timerStarted_);
                EXPECT_FALSE(viewer_.lbEmptyImage->isVisible());
            } else {
                // As a folder without pictures: said so, nothing runs, keys do nothing.
                EXPECT_TRUE(viewer_.lbEmptyImage->isVisible());
                EXPECT_FALSE(viewer_.TransitionView1->isVisible());
                EXPECT_FALSE(timerStarted_);
                EXPECT_EQ(SlideShowRunning, 0);
                viewer_.PressKey(vk::Right);
                viewer_.PressKey(vk::Left);
                viewer_.Timer1Timer();
                EXPECT_FALSE(viewer_.Timer1->isActive());
            }
        } });
    }
    EXPECT_EQ(notices_.Count(), 0);
}

TEST_F(ViewerTest, StretchedOrAtItsOwnSize)
{
    AddPhoto("small.jpg", Qt::red, { 64, 48 });
    ImageViewer.Alpha = 220;
    Run({ [&] {
        photos::TTransitionView& view = *viewer_.TransitionView1;
        // OriginalSizePhoto 0 stretches the 64x48 photo, not proportionally, to fill the window
        // exactly.
        EXPECT_EQ(viewer_.AlphaValue(), 220);
        EXPECT_EQ(view.BgMode(), photos::bmStretched);
        EXPECT_EQ(view.Delay(), 20);
        EXPECT_EQ(view.Step(), 8);
        EXPECT_FALSE(view.OverDraw());
        EXPECT_FALSE(view.Threaded());
        // Decoded at the window's size; it is also the next background.
        EXPECT_EQ(view.Picture().Graphic().size(), viewer_.size());
        EXPECT_EQ(view.PicRect(), viewer_.rect());
        EXPECT_EQ(view.BgPicture().Graphic().size(), viewer_.size());
        EXPECT_TRUE(view.Stretch());
        EXPECT_FALSE(view.Proportional());
    } });

    ImageViewer.OriginalSizePhoto = -1;
    ImageViewer.Alpha = 255;
    Run({ [&] {
        photos::TTransitionView& view = *viewer_.TransitionView1;
        EXPECT_EQ(viewer_.AlphaValue(), 255);
        EXPECT_EQ(view.Picture().Graphic().size(), QSize(64, 48));
        // Centred by integer halving: in a 1920x1080 window the 64x48 photo starts at (928, 516).
        const QRect centred(QPoint((viewer_.width() - 64) / 2, (viewer_.height() - 48) / 2), QSize(64, 48));
        EXPECT_EQ(view.PicRect(), centred);
        EXPECT_TRUE(view.BgPicture().IsEmpty());
        // Around the photo: the window colour.
        const QImage shot = view.grab().toImage();
        // MenuColor 0x00402010 is read with red in the low byte, so the window colour is red 0x10,
        // green 0x20, blue 0x40.
        EXPECT_EQ(shot.pixelColor(5, 5), QColor(0x10, 0x20, 0x40));
        EXPECT_TRUE(Near(shot.pixelColor(centred.center()), Qt::red));
    } });
}

TEST_F(ViewerTest, APhotoWithOrientationSixIsShownUpright)
{
    const QString path = dir_.path() + "/turned.jpg";
    // Orientation 6 turns the stored 160x80 picture a quarter clockwise for display, so its red
    // left half ends on top and the frame, kept at its own size, is 80x160.
    fixtures::WriteFile(path, fixtures::JpegBytes(fixtures::TwoHalves(160, 80, Qt::red, Qt::blue), fixtures::ExifBlock(6)));
    ImageViewer.ViewPath = path;
    ImageViewer.ViewMode = 1;
    ImageViewer.OriginalSizePhoto = -1;
    Run({ [&] {
        const QImage frame = viewer_.TransitionView1->ScreenBitmap();
        ASSERT_EQ(frame.size(), QSize(80, 160));
        EXPECT_TRUE(Near(frame.pixelColor(40, 20), Qt::red));
        EXPECT_TRUE(Near(frame.pixelColor(40, 140), Qt::blue));
    } });
}

// Run waits for transitions to end, so this test opens the viewer itself and presses Escape from
// the progress hook when progress reaches 48 in the first transition.
TEST_F(ViewerTest, EscapeDuringTheFirstTransitionLeavesNoSlideShowBehind)
{
    AddPhoto("a.jpg", Qt::red);
    AddPhoto("b.jpg", Qt::blue);
    viewer_.TransitionView1->OnProgress = [&](QObject*) {
        if (viewer_.TransitionView1->Progress() == 48)
            viewer_.PressKey(vk::Escape);
    };
    PrepareToShow(viewer_);
    const ModalRun run = RunModal(viewer_, {}, 10000);
    // The hook captures this test's locals, so it is cleared before they go away.
    viewer_.TransitionView1->OnProgress = nullptr;
    EXPECT_FALSE(run.timedOut);
    EXPECT_FALSE(viewer_.isVisible());
    EXPECT_FALSE(viewer_.Timer1->isActive());
    EXPECT_TRUE(viewer_.TransitionView1->BgPicture().IsEmpty());
}

TEST_F(ViewerTest, AKeyDuringATransitionLeavesTheNewestPhotoAsBackground)
{
    AddPhoto("a.jpg", Qt::red);
    AddPhoto("b.jpg", Qt::green);
    AddPhoto("c.jpg", Qt::blue);
    Run({ [&] {
        // pressed makes the hook act once; without it every later progress of 48 would press
        // again.
        bool pressed = false;
        viewer_.TransitionView1->OnProgress = [&](QObject*) {
            if (!pressed && viewer_.TransitionView1->Progress() == 48) {
                pressed = true;
                viewer_.PressKey(vk::Right); // photo 2, while photo 1 comes in
            }
        };
        // This press starts the move to photo 1; the hook presses again during that transition,
        // and both have run by the time PressKey returns, as the check on pressed requires.
        viewer_.PressKey(vk::Right);
        viewer_.TransitionView1->OnProgress = nullptr;
        ASSERT_TRUE(pressed);
        // The later press wins: index 2 is on screen and is also the background.
        EXPECT_EQ(PhotoIndex, 2);
        const QImage background = viewer_.TransitionView1->BgPicture().Graphic();
        ASSERT_FALSE(background.isNull());
        EXPECT_TRUE(Near(background.pixelColor(background.width() / 2, background.height() / 2), ColourOf(2)));
        EXPECT_TRUE(Near(Shown(), ColourOf(2)));
    } });
}

// A FIFO named like a photo is no photo: the show never opens it (it would
// wait for a writer for ever) and goes round the real photos.
TEST_F(ViewerTest, AFifoNamedLikeAPhotoIsPassedOverUnopened)
{
    AddPhoto("a.jpg", Qt::red);
    AddPhoto("b.jpg", Qt::green);
    // FifoWitness makes c.jpg a named pipe; opening it for reading blocks until some writer opens
    // it.
    testsupport::FifoWitness fifo(dir_.path() + "/c.jpg");
    ASSERT_TRUE(fifo.Made());
    // Should the viewer wait on it, a writer comes after a while, and the
    // test fails instead of hanging.
    testsupport::FifoReleaser releaser(fifo, std::chrono::seconds(3));
    QElapsedTimer took;
    took.start();
    std::vector<std::function<void()>> steps { [&] { EXPECT_EQ(PhotoList.size(), 2u); } };
    // Five presses over two photos wrap round several times, each a chance to reach the pipe.
    for (int i = 0; i < 5; ++i)
        steps.push_back([&] { viewer_.PressKey(vk::Right); });
    steps.push_back([&] { EXPECT_TRUE(Near(Shown(), ColourOf(PhotoIndex))); });
    Run(steps);
    // Staying under the releaser's 3 seconds shows the viewer never waited on the pipe.
    EXPECT_LT(took.elapsed(), 3000);
    EXPECT_EQ(notices_.Count(), 0) << notices_.Messages().join(" | ").toStdString();
    EXPECT_FALSE(viewer_.lbSkipped->isVisible());
    EXPECT_FALSE(fifo.Touched());
}
