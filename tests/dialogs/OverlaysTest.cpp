/*
 * Drives the volume, play/pause and repeat-mode overlays through scripted modal runs, checks what
 * they apply, show and how they fade, then checks the dialog artwork. Each test fills the
 * overlay's global record or state, calls PrepareToShow and runs the form with RunModal. The timed
 * actions passed to RunModal press keys or sample widgets while the dialog is open, and the
 * returned ModalRun gives the elapsed time and whether the run timed out. Volume results are read
 * back through the software level, so the fixture turns it on in SetUp and off in TearDown.
 */
#include "audio/engine/device/WaveVolume.h"
#include "ModalScript.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/RepeatModeState.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "dialogs/touch_RepeatMode.h"
#include "dialogs/touch_Volume.h"
#include "platform/VirtualKeys.h"
#include "toolkit/ImageBox.h"

#include <gtest/gtest.h>

namespace {

// Fills TouchVolume with a fixed look on a 1920×1080 monitor and prepares one form, so each test
// only has to set Volume before running it.
class VolumeOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The software level stands in for a mixer, so the test can read back
        // what the overlay applied.
        ForceSoftwareVolume(true);
        // Resets the whole record first, so no field left over from an earlier test reaches the
        // overlay.
        TouchVolume = {};
        TouchVolume.Title = QString::fromUtf8("소리 크기");
        TouchVolume.FontName = QStringLiteral("NanumGothic");
        TouchVolume.FontSize = 30;
        TouchVolume.MenuColor = 0x000000;
        TouchVolume.Alpha = 210;
        TouchVolume.MonitorLeft = 1;
        TouchVolume.MonitorWidth = 1920;
        TouchVolume.MonitorHeight = 1080;
        PrepareToShow(form);
    }
    void TearDown() override { ForceSoftwareVolume(false); }

    // Reads the device level back and requires both channels to agree, so the single return value
    // stands for what the overlay wrote.
    static int AppliedLevel()
    {
        ReadWaveVolume();
        EXPECT_EQ(WaveLevelLeft, WaveLevelRight);
        return WaveLevelLeft;
    }

    TfrmTouchVolume form;
};

} // namespace

TEST_F(VolumeOverlayTest, StepsApplyToBothChannelsAndEnterClosesAtOnce)
{
    // Each case gives the starting volume, one key, the volume expected after it and the bar width
    // right after the key. The widths are 23 pixels per whole 25 of volume: 255 gives 10 × 23 =
    // 230, 230 gives 9 × 23 = 207 and 125 gives 5 × 23 = 115. Up at 255 and Down at 20 show the
    // clamps at 255 and 0.
    struct Case {
        int volume, key, expected, bar;
    } cases[] = {
        { 255, vk::Up, 255, 230 },
        { 255, vk::Down, 230, 207 },
        { 20, vk::Down, 0, 0 },
        { 100, vk::VolumeUp, 125, 115 },
        { 100, vk::VolumeDown, 75, 69 },
    };
    for (const auto& c : cases) {
        TouchVolume.Volume = c.volume;
        // Sets the two channels to unequal levels that match no expected value, so a pass shows
        // that the overlay wrote both channels itself.
        WriteWaveVolume(1, 2);
        // Stays -1 if the action never ran.
        int barAtStart = -1;
        // At 0 ms the action runs once the dialog is open, and Return ends the run before any fade
        // starts.
        const ModalRun run = RunModal(form, { { 0, [&] {
                                                   barAtStart = form.imgVolume->width();
                                                   form.PressKey(c.key);
                                                   EXPECT_EQ(form.imgVolume->width(), c.bar);
                                                   form.PressKey(vk::Return);
                                               } } });
        EXPECT_EQ(barAtStart, dialogs::VolumeBarWidth(c.volume));
        EXPECT_EQ(TouchVolume.Volume, c.expected);
        EXPECT_EQ(AppliedLevel(), c.expected);
        // Enter closes without the fade: no pause, alpha as it was.
        EXPECT_LT(run.elapsedMs, 1000);
        EXPECT_EQ(form.AlphaValue(), 210);
    }
}

TEST_F(VolumeOverlayTest, StaysWhileKeysComeAndFadesTwoSecondsAfterTheLast)
{
    // Alpha 255 selects the opaque fade. The Up at 1 s raises the volume to 125, and the Down
    // during the fade brings it back to 100.
    TouchVolume.Volume = 100;
    TouchVolume.Alpha = 255;
    int alphaBeforeFade = -1;
    double opacityBeforeFade = -1;
    int alphaDuringFade = -1;
    const ModalRun run = RunModal(form, {
        { 1000, [&] { form.PressKey(vk::Up); } },  // restarts the two seconds
        { 2600, [&] {
             alphaBeforeFade = form.AlphaValue();
             opacityBeforeFade = form.windowOpacity();
         } },
        { 3150, [&] {
             alphaDuringFade = form.AlphaValue();
             form.PressKey(vk::Down); // changes the volume, does not stop the fade
         } },
    });
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(alphaBeforeFade, 255);
    EXPECT_EQ(opacityBeforeFade, 1.0);
    // Opaque overlays fade in steps of 25 from 255.
    EXPECT_LT(alphaDuringFade, 255);
    // From 255 the steps run 230, 205 and on down to 5, so any sampled alpha is 255 minus a
    // multiple of 25.
    EXPECT_EQ((255 - alphaDuringFade) % 25, 0);
    // Two seconds after the key at 1 s, then about 0.4 s of fading.
    EXPECT_GE(run.elapsedMs, 3000 + 380);
    EXPECT_LT(run.elapsedMs, 3000 + 1500);
    // Ten steps of 25 from 255 end at 5, not at 0.
    EXPECT_EQ(form.AlphaValue(), 5);
    EXPECT_EQ(TouchVolume.Volume, 100);
    EXPECT_EQ(AppliedLevel(), 100);
    // The timer must be stopped once the form has closed.
    EXPECT_FALSE(form.Timer1->isActive());
}

TEST(PlayPauseOverlay, ShowsTheSymbolAtItsPlaceAndFadesOut)
{
    // One form is reused for both states, and PrepareToShow is called again on each pass so the
    // new state and position are read.
    TfrmTouchPlayPauseStop form;
    for (const int state : { 1, 2 }) {
        PlayPauseState = state;
        // The left edge differs per state, so a position left over from the first showing would be
        // caught.
        PlayPauseLeft = 870 + state;
        PlayPauseTop = 450;
        PrepareToShow(form);
        bool playShown = false, pauseShown = false;
        QPoint pos;
        int alpha = -1;
        const ModalRun run = RunModal(form, { { 0, [&] {
                                                   playShown = form.imgPlay->isVisibleTo(&form);
                                                   pauseShown = form.imgPause->isVisibleTo(&form);
                                                   pos = form.pos();
                                                   alpha = form.AlphaValue();
                                               } } });
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(playShown, state == 1);
        EXPECT_EQ(pauseShown, state == 2);
        EXPECT_EQ(pos, QPoint(870 + state, 450));
        EXPECT_EQ(alpha, 230);
        // 0.1 s up, then ten 60 ms steps from 230 down to 0.
        EXPECT_GE(run.elapsedMs, 100 + 580);
        EXPECT_LT(run.elapsedMs, 2000);
        EXPECT_EQ(form.AlphaValue(), 0);
        // Only the symbol belongs to the window.
        EXPECT_FALSE(form.mask().isEmpty());
        EXPECT_FALSE(form.mask().contains(QPoint(2, 2)));
        // The triangle covers the middle; the two bars leave it free.
        EXPECT_EQ(form.mask().contains(QPoint(90, 90)), state == 1);
        if (state == 2) {
            EXPECT_TRUE(form.mask().contains(QPoint(59, 90)));
        }
    }
}

TEST(RepeatModeOverlay, EachShowingAdvancesTheModeOnceAndShowsItsBanner)
{
    // A 1920×1080 parent stands for the main screen that the banner is centred on.
    QWidget mainScreen;
    mainScreen.setGeometry(0, 0, 1920, 1080);
    TfrmRepeatMode form(&mainScreen);
    // The banner image fills the whole form.
    EXPECT_EQ(form.imgRepeatOne->geometry(), form.rect());

    struct Step {
        int before, after;
        toolkit::TImageBox* banner;
    } steps[] = { { 3, 1, form.imgRepeatOne }, { 1, 2, form.imgRepeatAllNormal } };
    RepeatMode = 3;
    for (const auto& s : steps) {
        ASSERT_EQ(RepeatMode, s.before);
        PrepareToShow(form);
        std::vector<toolkit::TImageBox*> shown;
        // At 50 ms, collects the banners that are visible; exactly one must be.
        const ModalRun run = RunModal(form, { { 50, [&] {
                                                    for (auto* b : { form.imgRepeatOne, form.imgRepeatAllNormal,
                                                                     form.imgRepeatAllShuffle })
                                                        if (b->isVisibleTo(&form))
                                                            shown.push_back(b);
                                                    // A second activation while open does not advance again.
                                                    form.FormActivate();
                                                } } });
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(RepeatMode, s.after);
        EXPECT_EQ(shown, std::vector<toolkit::TImageBox*> { s.banner });
        // Centred for a 610×138 form: x = (1920 − 610) / 2 = 655 and y = (1080 − 138) / 2 = 471.
        EXPECT_EQ(form.pos(), QPoint((1920 - 610) / 2, (1080 - 138) / 2));
        // 1.3 s up, then ten 60 ms steps.
        EXPECT_GE(run.elapsedMs, 1300 + 580);
        EXPECT_LT(run.elapsedMs, 3500);
    }
}

TEST(DialogArtwork, EveryPictureRendersAtItsSize)
{
    // Each entry gives the resource path, the expected rendered size, and whether pixel (0,0) must
    // be fully transparent.
    struct Art {
        const char* path;
        QSize size;
        bool clearCorner;
    } art[] = {
        { ":/dialogs/speaker.svg", { 150, 150 }, true },
        { ":/dialogs/volume_bar.svg", { 232, 16 }, false }, // the first segment starts at the edge
        { ":/dialogs/play.svg", { 128, 128 }, true },
        { ":/dialogs/pause.svg", { 128, 128 }, true },
        { ":/dialogs/repeat_one_banner.svg", { 600, 128 }, true },
        { ":/dialogs/repeat_all_banner.svg", { 600, 128 }, true },
        { ":/dialogs/repeat_shuffle_banner.svg", { 600, 128 }, true },
    };
    for (const auto& a : art) {
        const QImage img = toolkit::LoadArtwork(QString::fromLatin1(a.path));
        ASSERT_FALSE(img.isNull()) << a.path;
        EXPECT_EQ(img.size(), a.size) << a.path;
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                drawn += qAlpha(img.pixel(x, y)) != 0;
        // More than a tenth of the pixels must carry some alpha, so an empty or nearly blank
        // rendering fails.
        EXPECT_GT(drawn, img.width() * img.height() / 10) << a.path;
        if (a.clearCorner) {
            EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << a.path << ": the corners stay see-through";
        }
    }
}

TEST(DialogArtwork, BarWidthShowsExactlyVolumeDiv25Segments)
{
    const QImage bar = toolkit::LoadArtwork(QStringLiteral(":/dialogs/volume_bar.svg"));
    // The middle row crosses every segment of the bar.
    const int mid = bar.height() / 2;
    // Volumes 0, 25 and so on up to 250: the width for n × 25 must cut the bar after exactly n
    // segments.
    for (int segments = 0; segments <= 10; ++segments) {
        const int width = dialogs::VolumeBarWidth(segments * 25);
        // Count the segments that start inside the visible width.
        int starts = 0;
        bool inside = false;
        for (int x = 0; x < width; ++x) {
            // A pixel counts as inside a segment above half alpha, and each change from outside to
            // inside counts as one segment start.
            const bool opaque = qAlpha(bar.pixel(x, mid)) > 128;
            if (opaque && !inside)
                ++starts;
            inside = opaque;
        }
        EXPECT_EQ(starts, segments);
    }
}
