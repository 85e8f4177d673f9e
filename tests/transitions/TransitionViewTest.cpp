// The picture-show control: properties, running, stopping, layout, painting.
#include "photos/transitions/TransitionView.h"

#include "Watchdog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace photos;

namespace {

// Returns a Format_RGB32 image filled with one colour.
QImage Solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Records what a transition reported.
struct Events {
    // Each Progress() value as it is reported, plus the number of times each event fired.
    std::vector<int> progress;
    int complete = 0, stop = 0, start = 0, change = 0;
    QImage startOld;
    // Replaces any handlers already set on v. Tests that need their own handler set it after
    // Attach.
    void Attach(TTransitionView& v)
    {
        // Reads Progress() when the report arrives, not a value passed in with it.
        v.OnProgress = [this, &v](QObject*) { progress.push_back(v.Progress()); };
        v.OnComplete = [this](QObject*) { ++complete; };
        v.OnStop = [this](QObject*) { ++stop; };
        v.OnChange = [this](QObject*) { ++change; };
        // The old image's size and its contents at the start show which image the run started
        // from.
        v.OnStart = [this](QObject*, QImage&, QImage& old) {
            ++start;
            // copy() is a deep copy, so later frames drawn into that image do not change the
            // record.
            startOld = old.copy();
        };
    }
};

// A control set up as the photo viewer uses it: in-call frames, Step 8, Delay 20.
void InCall(TTransitionView& v, int style = 119)
{
    v.resize(80, 60);
    // Threaded off: Execute runs every frame itself and returns when the run ends. Step 8 gives 8,
    // 16, ..., 96, then 100: 13 frames.
    v.SetThreaded(false);
    v.SetStep(8);
    v.SetDelay(20);
    v.SetStyle(style);
    v.SetColor(Qt::black);
}

} // namespace

TEST(TransitionView, DefaultsAreThePublishedOnes)
{
    TTransitionView v;
    EXPECT_EQ(v.size(), QSize(100, 100));
    EXPECT_EQ(v.Style(), 51);
    EXPECT_EQ(v.StyleName(), "Appear and Contract to middle");
    EXPECT_EQ(v.Step(), 4);
    EXPECT_EQ(v.Delay(), 40);
    EXPECT_EQ(v.BgMode(), bmTiled);
    EXPECT_TRUE(v.OverDraw());
    EXPECT_TRUE(v.Threaded());
    EXPECT_FALSE(v.Manual() || v.Reverse() || v.ExactTiming() || v.AutoSize());
    EXPECT_FALSE(v.Center() || v.Stretch() || v.Proportional());
    EXPECT_EQ(v.FrameWidth(), 0);
    EXPECT_TRUE(v.Picture().IsEmpty());
    EXPECT_TRUE(v.BgPicture().IsEmpty());
    EXPECT_FALSE(v.Busy());
    EXPECT_EQ(v.Progress(), 0);
    EXPECT_TRUE(v.ScreenBitmap().isNull());
    // The control sets this attribute, so Qt does not clear its background before a paint.
    EXPECT_TRUE(v.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(TransitionView, SettersKeepValuesInRange)
{
    TTransitionView v;
    struct StepCase {
        int set, stored;
    } steps[] = {{0, 1}, {1, 1}, {8, 8}, {100, 100}, {101, 99}, {250, 99}};
    for (auto c : steps) {
        v.SetStep(c.set);
        EXPECT_EQ(v.Step(), c.stored) << c.set;
    }
    v.SetStyle(176);
    // An out-of-range style is ignored and the previous one stays.
    v.SetStyle(177);
    EXPECT_EQ(v.Style(), 176);
    // Names are matched without regard to case.
    v.SetStyleName("fade");
    EXPECT_EQ(v.Style(), 119);
    // An unknown name leaves the style unchanged.
    v.SetStyleName("no such effect");
    EXPECT_EQ(v.Style(), 119);
    // This name belongs to both 18 and 33, and resolves to 18.
    v.SetStyleName("EXPAND FROM BOTTOM");
    EXPECT_EQ(v.Style(), 18);
    v.SetStyleName("custom");
    EXPECT_EQ(v.Style(), 0);
    EXPECT_EQ(v.StyleName(), "Custom");
}

TEST(TransitionView, InCallRunTakesThirteenFramesAndReportsEachOnce)
{
    TTransitionView v;
    InCall(v);
    Events e;
    e.Attach(v);
    v.Picture().Assign(Solid(40, 30, Qt::white));
    // Assigning a picture fires OnChange once.
    EXPECT_EQ(e.change, 1);
    // Execute while busy does nothing: a second call from a handler is ignored.
    int nested = 0;
    // Calls Execute from inside a frame. Because start stays at 1, these nested calls do nothing.
    v.OnBeforeNewFrame = [&](QObject*, QImage&, QImage&) {
        ++nested;
        v.Execute();
    };
    QElapsedTimer clock;
    clock.start();
    v.Execute();
    const qint64 elapsed = clock.elapsed();
    // 13 reports, one per frame. The last is capped at 100 rather than 104.
    EXPECT_EQ(e.progress, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 100}));
    // One frame handler call per frame.
    EXPECT_EQ(nested, 13);
    EXPECT_EQ(e.start, 1);
    EXPECT_EQ(e.complete, 1);
    // A run that completes fires OnComplete and then OnStop.
    EXPECT_EQ(e.stop, 1);
    EXPECT_FALSE(v.Busy());
    // There are 12 delays of 20 ms between 13 frames, so at least 240 ms, less 5 ms for timer
    // slack.
    EXPECT_GE(elapsed, 12 * 20 - 5);
    EXPECT_LT(elapsed, 5000);
    // The screen bitmap takes the picture's 40 x 30 size, not the control's 80 x 60.
    EXPECT_EQ(v.ScreenBitmap(), Solid(40, 30, Qt::white));
}

TEST(TransitionView, StopMidwayKeepsTheFrameAndFiresOnlyOnStop)
{
    TTransitionView v;
    InCall(v);
    Events e;
    e.Attach(v);
    QImage frameAtStop;
    // Replaces Attach's progress handler and stops the run from inside the report at 40.
    v.OnProgress = [&](QObject*) {
        e.progress.push_back(v.Progress());
        if (v.Progress() == 40) {
            frameAtStop = v.ScreenBitmap();
            // Stop is called while Execute is still on the stack. Execute then returns without
            // drawing further frames.
            v.Stop();
        }
    };
    v.Picture().Assign(Solid(40, 30, Qt::white));
    v.Execute(); // returns once stopped
    EXPECT_EQ(e.progress.back(), 40);
    EXPECT_EQ(e.complete, 0);
    EXPECT_EQ(e.stop, 1);
    EXPECT_FALSE(v.Busy());
    EXPECT_EQ(v.ScreenBitmap(), frameAtStop);
    EXPECT_EQ(QColor(frameAtStop.pixel(5, 5)), QColor(101, 101, 101)); // (102 * 255) >> 8
}

TEST(TransitionView, StopFromAnotherEventBetweenFramesEndsTheCall)
{
    TTransitionView v;
    InCall(v);
    Events e;
    e.Attach(v);
    v.Picture().Assign(Solid(40, 30, Qt::white));
    // The timer can only fire if the in-call run processes events between frames.
    QTimer::singleShot(70, &v, [&] { v.Stop(); });
    QElapsedTimer clock;
    clock.start();
    v.Execute();
    // A full run takes over 240 ms, so returning within 200 ms means Stop ended the call.
    EXPECT_LT(clock.elapsed(), 200);
    EXPECT_EQ(e.stop, 1);
    EXPECT_EQ(e.complete, 0);
    EXPECT_LT(e.progress.size(), 13u);
}

TEST(TransitionView, ReverseRunsDownAndEndsOnTheOldImage)
{
    TTransitionView v;
    InCall(v);
    v.SetReverse(true);
    // The run goes 70, 40, 10, then is capped at 0.
    v.SetStep(30);
    Events e;
    e.Attach(v);
    v.Picture().Assign(Solid(40, 30, Qt::white));
    v.Execute();
    EXPECT_EQ(e.progress, (std::vector<int>{70, 40, 10, 0}));
    EXPECT_EQ(e.complete, 1);
    // A reverse run ends on the old image (the black background), not the picture.
    EXPECT_EQ(v.ScreenBitmap(), Solid(40, 30, Qt::black));
}

TEST(TransitionView, ExactTimingFollowsTheClock)
{
    // Progress per frame follows elapsed time, so a slow frame handler makes
    // bigger steps: Step 10 every 10 ms with 30 ms frames moves about 30 a frame.
    TTransitionView v;
    InCall(v);
    v.SetStep(10);
    v.SetDelay(10);
    v.SetExactTiming(true);
    Events e;
    e.Attach(v);
    // Each frame takes about 20 ms more than the 10 ms delay, so each frame covers about three
    // steps of time.
    v.OnAfterNewFrame = [](QObject*, QImage&, QImage&) { QThread::msleep(20); };
    v.Picture().Assign(Solid(40, 30, Qt::white));
    v.Execute();
    ASSERT_FALSE(e.progress.empty());
    EXPECT_EQ(e.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(e.progress.begin(), e.progress.end()));
    // Without exact timing there would be 10 reports. At most 6 shows that the progress followed
    // the clock.
    EXPECT_LE(e.progress.size(), 6u);
    EXPECT_EQ(e.complete, 1);
}

TEST(TransitionView, OverDrawStartsFromTheDisplayedPictureOnlyWhenSizesMatch)
{
    struct Case {
        bool overDraw;
        QSize second;
        bool fromDisplayed;
    } cases[] = {{true, {40, 30}, true}, {true, {41, 30}, false}, {false, {40, 30}, false}};
    for (const Case& c : cases) {
        TTransitionView v;
        InCall(v);
        // Step 99 gives two frames (99 and 100), so each run ends quickly.
        v.SetStep(99);
        v.SetOverDraw(c.overDraw);
        Events e;
        e.Attach(v);
        v.Picture().Assign(Solid(40, 30, Qt::red));
        v.Execute();
        v.Picture().Assign(Solid(c.second.width(), c.second.height(), Qt::blue));
        v.Execute();
        // The old image takes the new picture's size, even when it does not start from the
        // displayed one.
        EXPECT_EQ(e.startOld.size(), c.second);
        EXPECT_EQ(QColor(e.startOld.pixel(3, 3)), c.fromDisplayed ? QColor(Qt::red) : QColor(Qt::black))
            << c.overDraw << " " << c.second.width();
    }
}

TEST(TransitionView, PicRectScalesAndCentresThePicture)
{
    struct Case {
        QSize client, picture;
        int frame;
        bool center, stretch, proportional;
        QRect expected;
    } cases[] = {
        {{800, 800}, {1600, 1200}, 0, true, false, true, {0, 100, 800, 600}},
        {{800, 800}, {1600, 1200}, 0, false, false, true, {0, 0, 800, 600}},
        {{800, 800}, {400, 300}, 0, true, false, true, {200, 250, 400, 300}},  // fits: own size
        {{800, 800}, {400, 300}, 0, true, true, true, {0, 100, 800, 600}},     // stretched, aspect kept
        {{800, 800}, {400, 300}, 0, false, true, false, {0, 0, 800, 800}},     // stretched to fill
        {{800, 800}, {1600, 1200}, 10, true, false, true, {10, 107, 780, 585}}, // inside the frame
        {{800, 600}, {1200, 1600}, 0, true, false, true, {175, 0, 450, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculatePicRect(c.client, c.picture, c.frame, c.center, c.stretch, c.proportional), c.expected)
            << c.expected.x() << "," << c.expected.y();

    TTransitionView v;
    v.resize(800, 800);
    v.show(); // resize events reach shown controls only
    v.SetThreaded(false);
    v.SetStep(99);
    v.SetProportional(true);
    v.SetCenter(true);
    v.Picture().Assign(Solid(1600, 1200, Qt::green));
    v.Execute();
    // PicRect is in control coordinates. ImageRect keeps the picture's own size.
    EXPECT_EQ(v.PicRect(), QRect(0, 100, 800, 600));
    EXPECT_EQ(v.ImageRect(), QRect(0, 0, 1600, 1200));
    // The resize recomputes PicRect against the new 400 x 400 client.
    v.resize(400, 400);
    EXPECT_EQ(v.PicRect(), QRect(0, 50, 400, 300));
    // Clear drops the screen bitmap and empties PicRect.
    v.Clear();
    EXPECT_TRUE(v.ScreenBitmap().isNull());
    EXPECT_EQ(v.PicRect(), QRect());
}

TEST(TransitionView, CustomStyleWithoutHandlerKeepsTheOldImageUntilTheEnd)
{
    TTransitionView v;
    // Style 0 is Custom.
    InCall(v, 0);
    std::vector<QRgb> seen;
    v.OnAfterNewFrame = [&](QObject*, QImage&, QImage& screen) { seen.push_back(screen.pixel(2, 2)); };
    v.Picture().Assign(Solid(40, 30, Qt::white));
    v.Execute();
    // Every frame up to the last shows the old black image. Only the final frame shows the
    // picture.
    ASSERT_EQ(seen.size(), 13u);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i], QColor(Qt::black).rgb());
    EXPECT_EQ(seen.back(), QColor(Qt::white).rgb());

    // With a handler, the handler draws the frames.
    TTransitionView custom;
    InCall(custom, 0);
    // With this handler set, it draws every frame. By progress 48 the screen is red, not the
    // fade's grey.
    custom.OnCustomDraw = [](QObject*, QImage&, QImage& screen) { screen.fill(Qt::red); };
    QRgb mid = 0;
    custom.OnProgress = [&](QObject*) {
        if (custom.Progress() == 48)
            mid = custom.ScreenBitmap().pixel(1, 1);
    };
    custom.Picture().Assign(Solid(40, 30, Qt::white));
    custom.Execute();
    EXPECT_EQ(mid, QColor(Qt::red).rgb());
}

TEST(TransitionView, ManualProgressDrivesFramesAndStyleChangesRedraw)
{
    TTransitionView v;
    InCall(v, 5); // Reveal from left
    // Manual: Execute only prepares the run. No frames are reported until SetProgress is called.
    v.SetManual(true);
    Events e;
    e.Attach(v);
    v.Picture().Assign(Solid(40, 30, Qt::white));
    v.Execute();
    EXPECT_TRUE(v.Busy());
    EXPECT_TRUE(e.progress.empty());
    // Style 5 at 50 uncovers the left half: column 5 is white and column 35 is black.
    v.SetProgress(50);
    EXPECT_EQ(QColor(v.ScreenBitmap().pixel(5, 5)), QColor(Qt::white));
    EXPECT_EQ(QColor(v.ScreenBitmap().pixel(35, 5)), QColor(Qt::black));
    // Changing the style while busy redraws the current progress at once. Style 6 uncovers from
    // the right.
    v.SetStyle(6); // Reveal from right: the same frame redrawn at once
    EXPECT_EQ(QColor(v.ScreenBitmap().pixel(5, 5)), QColor(Qt::black));
    EXPECT_EQ(QColor(v.ScreenBitmap().pixel(35, 5)), QColor(Qt::white));
    // Reaching 100 by hand does not complete the run. It stays busy until Stop.
    v.SetProgress(250); // capped at 100
    EXPECT_EQ(v.Progress(), 100);
    EXPECT_EQ(e.progress, (std::vector<int>{50, 100}));
    EXPECT_TRUE(v.Busy());
    v.Stop();
    // The Stop fires OnStop without OnComplete.
    EXPECT_EQ(e.complete, 0);
    EXPECT_EQ(e.stop, 1);
}

TEST(TransitionView, ThreadedRunHandsProgressAndTheEndToTheUiThread)
{
    TTransitionView v;
    v.resize(80, 60);
    v.SetStep(10);
    v.SetDelay(5);
    v.SetStyle(169);
    std::vector<int> progress;
    int complete = 0;
    bool offUiThread = false;
    QThread* ui = QThread::currentThread();
    // Atomic because the frame handler runs on another thread.
    std::atomic<bool> framesOffUi{false};
    v.OnProgress = [&](QObject*) {
        progress.push_back(v.Progress());
        offUiThread |= QThread::currentThread() != ui;
    };
    // Frames are drawn on a thread other than the UI one.
    v.OnAfterNewFrame = [&](QObject*, QImage&, QImage&) {
        if (QThread::currentThread() != ui)
            framesOffUi = true;
    };
    QEventLoop loop;
    v.OnComplete = [&](QObject*) {
        ++complete;
        offUiThread |= QThread::currentThread() != ui;
    };
    // The run ends with OnStop on the UI thread, which quits the local loop.
    v.OnStop = [&](QObject*) { loop.quit(); };
    v.Picture().Assign(Solid(40, 30, Qt::white));
    v.Execute();
    // A threaded Execute returns at once, still busy.
    EXPECT_TRUE(v.Busy());
    // A 5 s cap in case OnStop never comes.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(v.Busy());
    EXPECT_EQ(complete, 1);
    // Progress and completion reach the UI thread even though the frames are drawn elsewhere.
    EXPECT_FALSE(offUiThread);
    EXPECT_TRUE(framesOffUi.load());
    // Step 10 gives exactly one report for each of the 10 frames.
    EXPECT_EQ(progress.size(), 10u);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(v.ScreenBitmap(), Solid(40, 30, Qt::white));

    // Stop while the timer thread runs ends at once.
    int stops = 0, completes = 0;
    v.OnStop = [&](QObject*) { ++stops; };
    v.OnComplete = [&](QObject*) { ++completes; };
    v.SetDelay(30);
    v.Picture().Assign(Solid(40, 30, Qt::red));
    v.Execute();
    QThread::msleep(70);
    // Stop is called about 70 ms into a run of 30 ms delays, before it can end.
    v.Stop();
    // Busy clears before Stop returns.
    EXPECT_FALSE(v.Busy());
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    // Events already posted by the stopped run are delivered here and must add no complete and no
    // second stop.
    settle.exec(); // stale posts from the stopped run are dropped
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(completes, 0);
}

TEST(TransitionView, BackgroundModesPaintBehindThePicture)
{
    // A 4 x 4 background: left half red, right half blue.
    QImage bg(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            bg.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    struct Case {
        TBackgroundMode mode;
        QPoint probe;
        QColor expected;
    } cases[] = {
        {bmNone, {1, 1}, Qt::green},           {bmTiled, {1, 1}, Qt::red},
        {bmTiled, {5, 1}, Qt::red},            {bmTiled, {7, 9}, Qt::blue},
        {bmStretched, {2, 9}, Qt::red},        {bmStretched, {17, 9}, Qt::blue},
        {bmCentered, {9, 9}, Qt::red},         {bmCentered, {10, 9}, Qt::blue},
        {bmCentered, {1, 1}, Qt::green},
    };
    for (const Case& c : cases) {
        TTransitionView v;
        v.resize(20, 20);
        v.SetThreaded(false);
        v.SetManual(true);
        v.SetColor(Qt::green);
        v.SetBgMode(c.mode);
        v.BgPicture().Assign(bg);
        Events e;
        e.Attach(v);
        v.Picture().Assign(Solid(20, 20, Qt::white));
        v.Execute();
        // The probe reads the old image the run starts from, which holds the painted background.
        EXPECT_EQ(QColor(e.startOld.pixel(c.probe)), c.expected) << c.mode << " at " << c.probe.x() << "," << c.probe.y();
        v.Stop();
    }
}

TEST(TransitionView, PaintingShowsFramePictureAndBackground)
{
    TTransitionView v;
    v.resize(60, 40);
    v.SetThreaded(false);
    v.SetStep(99);
    v.SetCenter(true);
    v.SetFrameWidth(2);
    v.SetFrameColor(Qt::yellow);
    v.SetColor(Qt::darkGreen);
    v.Picture().Assign(Solid(20, 10, Qt::white));
    v.Execute();
    // grab() renders the control, so this checks painting, not the bitmap.
    const QImage shot = v.grab().toImage();
    // Centred inside the 2-pixel frame: x = 2 + (56 - 20) / 2 = 20 and y = 2 + (36 - 10) / 2 = 15.
    EXPECT_EQ(v.PicRect(), QRect(20, 15, 20, 10));
    EXPECT_EQ(QColor(shot.pixel(30, 20)), QColor(Qt::white));
    // The frame is drawn around the picture rectangle, 2 pixels wide (columns 18..41, rows
    // 13..26).
    EXPECT_EQ(QColor(shot.pixel(18, 14)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(shot.pixel(41, 25)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(Qt::darkGreen));
    // Just outside the frame, and at the control's corner, the background colour shows.
    EXPECT_EQ(QColor(shot.pixel(17, 20)), QColor(Qt::darkGreen));
}

TEST(TransitionView, AutoSizeFollowsThePictureAndFrame)
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    TTransitionView v(&parent);
    v.SetAutoSize(true);
    v.SetFrameWidth(3);
    v.Picture().Assign(Solid(50, 40, Qt::white));
    // The picture plus a frame of 3 on each side: 50 + 6 by 40 + 6.
    EXPECT_EQ(v.size(), QSize(56, 46));
    v.SetAlign(alTop);
    // Aligned top: the width follows the parent while the height stays automatic.
    EXPECT_EQ(v.size(), QSize(300, 46));
    v.SetAlign(alClient);
    EXPECT_EQ(v.size(), QSize(300, 200));
    parent.resize(320, 240);
    // Aligned to the client area, the control follows later parent resizes.
    EXPECT_EQ(v.size(), QSize(320, 240));
}

namespace {

// Runs the event loop until Done holds or Ms passed; whether it held.
bool RunUntil(const std::function<bool()>& Done, int Ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done()) {
        if (clock.elapsed() > Ms)
            return false;
        // Processes events in slices of at most 5 ms, so queued and cross-thread posts arrive
        // while waiting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

} // namespace

TEST(TransitionView, HandlersMayStartTheNextRunOrStopTheView)
{
    // Handlers call back into the control: from OnComplete and from OnStop
    // (during the Stop that fires it) they start the next run, from a frame
    // handler on the timer thread they stop it. None deadlocks, and each ends
    // as asked: the next run completes on its own picture, the stopped one
    // reports only its stop.
    enum class Case { NextFromComplete, NextFromStopInCall, NextFromStopThreaded, StopFromFrameThread };
    for (Case c : {Case::NextFromComplete, Case::NextFromStopInCall, Case::NextFromStopThreaded,
                   Case::StopFromFrameThread}) {
        SCOPED_TRACE(static_cast<int>(c));
        Watchdog watchdog("TransitionView.HandlersMayStartTheNextRunOrStopTheView", std::chrono::seconds(30));
        TTransitionView v;
        v.resize(80, 60);
        v.SetStep(20);
        v.SetDelay(10);
        v.SetStyle(119);
        // Only one case runs frames inside the Execute call. The rest use the timer thread.
        v.SetThreaded(c != Case::NextFromStopInCall);
        QThread* ui = QThread::currentThread();
        int completes = 0, stops = 0, next = 0;
        bool handlersOffUi = false;
        // Atomic because the frame handler reads and sets it on the timer thread.
        std::atomic<bool> stopAsked{false};
        auto startNext = [&] {
            // The next run starts only once. Without this, its own complete or stop would start
            // yet another.
            if (next++ == 0) {
                v.Picture().Assign(Solid(40, 30, Qt::blue));
                v.Execute();
            }
        };
        v.OnComplete = [&](QObject*) {
            ++completes;
            handlersOffUi |= QThread::currentThread() != ui;
            if (c == Case::NextFromComplete)
                startNext();
        };
        v.OnStop = [&](QObject*) {
            ++stops;
            handlersOffUi |= QThread::currentThread() != ui;
            if (c == Case::NextFromStopInCall || c == Case::NextFromStopThreaded)
                startNext();
        };
        if (c == Case::StopFromFrameThread) {
            v.OnAfterNewFrame = [&](QObject*, QImage&, QImage&) {
                // exchange makes only the first qualifying frame call Stop, even if later frames
                // arrive before the stop takes effect.
                if (QThread::currentThread() != ui && v.Progress() >= 40 && !stopAsked.exchange(true))
                    v.Stop();
            };
        }
        v.Picture().Assign(Solid(40, 30, Qt::white));
        if (c == Case::NextFromStopInCall || c == Case::NextFromStopThreaded)
            QTimer::singleShot(25, &v, [&] { v.Stop(); });
        v.Execute();
        // Waits until the control is idle and, in the next-run cases, the next run has been
        // started.
        EXPECT_TRUE(RunUntil([&] { return !v.Busy() && (c == Case::StopFromFrameThread || next > 0); }));
        // Waits for the next run, if any, to end as well.
        EXPECT_TRUE(RunUntil([&] { return !v.Busy(); }));
        EXPECT_FALSE(handlersOffUi);
        switch (c) {
        case Case::NextFromComplete:
            // Each completed run fires OnComplete and then OnStop, which gives 2 of each.
            EXPECT_EQ(completes, 2);
            EXPECT_EQ(stops, 2);
            EXPECT_EQ(v.ScreenBitmap(), Solid(40, 30, Qt::blue));
            break;
        case Case::NextFromStopInCall:
        case Case::NextFromStopThreaded:
            EXPECT_EQ(completes, 1); // the next run only
            EXPECT_EQ(stops, 2);
            EXPECT_EQ(v.ScreenBitmap(), Solid(40, 30, Qt::blue));
            break;
        case Case::StopFromFrameThread:
            EXPECT_TRUE(stopAsked.load());
            EXPECT_EQ(completes, 0);
            EXPECT_EQ(stops, 1);
            EXPECT_LT(v.Progress(), 100);
            break;
        }
    }
}

TEST(TransitionView, StopDoesNotWaitForAFrameHandlerBlockedOnTheCallersLock)
{
    // A frame handler on the timer thread takes a lock that the UI thread
    // holds across Stop (and, in the second case, across the start of the
    // next run). Stop returns at once; the blocked frame, once let go, is
    // dropped: neither shown nor reported.
    for (bool startNextWhileHeld : {false, true}) {
        SCOPED_TRACE(startNextWhileHeld);
        Watchdog watchdog("TransitionView.StopDoesNotWaitForAFrameHandlerBlockedOnTheCallersLock",
                          std::chrono::seconds(30));
        TTransitionView v;
        v.resize(80, 60);
        v.SetStep(10);
        v.SetDelay(5);
        v.SetStyle(119);
        v.SetColor(Qt::black);
        QThread* ui = QThread::currentThread();
        std::mutex held;
        std::atomic<int> blocked{0}, released{0};
        // Only frames on the timer thread block. A handler on the UI thread would deadlock on the
        // lock the test itself holds.
        v.OnAfterNewFrame = [&](QObject*, QImage&, QImage&) {
            if (QThread::currentThread() == ui)
                return;
            ++blocked;
            std::lock_guard lock(held);
            ++released;
        };
        std::vector<int> progress;
        int stops = 0, completes = 0;
        v.OnProgress = [&](QObject*) { progress.push_back(v.Progress()); };
        v.OnStop = [&](QObject*) { ++stops; };
        v.OnComplete = [&](QObject*) { ++completes; };

        // Locked before the run starts, so the first frame off the UI thread blocks.
        std::unique_lock hold(held);
        v.Picture().Assign(Solid(40, 30, Qt::white));
        v.Execute();
        QElapsedTimer clock;
        clock.start();
        while (blocked.load() == 0 && clock.elapsed() < 5000)
            QThread::msleep(1);
        // Exactly one: the timer thread is stuck in that handler and produces no further frames.
        ASSERT_EQ(blocked.load(), 1);
        const QImage shown = v.ScreenBitmap();
        const int progressAtStop = v.Progress();
        // Stop is called while the UI thread still holds the lock. If it waited for the blocked
        // thread, the test would hang until the watchdog fires.
        v.Stop();
        EXPECT_FALSE(v.Busy());
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(completes, 0);

        if (!startNextWhileHeld) {
            hold.unlock();
            EXPECT_TRUE(RunUntil([&] { return released.load() == 1; }));
            // Leaves 50 ms for any post from the blocked frame to arrive.
            RunUntil([] { return false; }, 50); // room for a stray post
            EXPECT_EQ(v.ScreenBitmap(), shown);
            EXPECT_EQ(v.Progress(), progressAtStop);
            // The blocked frame was the run's first, and it is never reported.
            EXPECT_TRUE(progress.empty());
            EXPECT_EQ(blocked.load(), 1);
            EXPECT_EQ(stops, 1);
            continue;
        }
        v.Picture().Assign(Solid(40, 30, Qt::red));
        // The next run starts while the old frame is still blocked in its handler.
        v.Execute();
        EXPECT_TRUE(v.Busy());
        hold.unlock();
        // The second stop is the next run's own end.
        EXPECT_TRUE(RunUntil([&] { return stops == 2; }));
        EXPECT_EQ(completes, 1);
        // The stopped run's frame is not among the reports: one for each of
        // the next run's ten frames (each reads Progress() when it arrives
        // on the UI thread, so a late one may see a later value).
        EXPECT_EQ(progress.size(), 10u);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), 100);
        EXPECT_EQ(v.ScreenBitmap(), Solid(40, 30, Qt::red));
    }
}
