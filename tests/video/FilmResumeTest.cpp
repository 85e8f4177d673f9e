// Films pick up where they were left: the real video window over mpv, the
// place kept in a user folder of the test's own, and the question answered
// as a remote would.
#include "VideoFixtures.h"

#include "dialogs/touch_TwoOptions.h"
#include "platform/VirtualKeys.h"
#include "settings/AppPaths.h"
#include "settings/ResumePlaces.h"
#include "video/GomX.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using videofixtures::Pump;
using videofixtures::WaitFor;

namespace {

// One video window and one two-option question serve every test, installed as the globals frmGomX
// and frm2Options. Each test gets its own temporary UserFolder, which keeps the resume places
// apart, and a fresh film.
class FilmResumeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before the window is constructed, so the window is built with it in force.
        TGomX::ForceNullVideo(true);
        window_ = new TfrmGomX;
        frmGomX = window_;
        question_ = new Tfrm2Options;
        frm2Options = question_;
    }
    static void TearDownTestSuite()
    {
        // The globals are cleared before the objects they point at are deleted.
        frmGomX = nullptr;
        frm2Options = nullptr;
        delete window_;
        delete question_;
    }
    void SetUp() override
    {
        ASSERT_TRUE(user_.isValid());
        // The real UserFolder is saved and restored in TearDown, so the resume file these tests
        // write stays in the temporary folder.
        savedUserFolder_ = UserFolder;
        UserFolder = user_.path();
        film_ = videofixtures::MakeVideo(30);
        ASSERT_FALSE(film_.isEmpty());
    }
    void TearDown() override { UserFolder = savedUserFolder_; }

    // Opens the film as the main screen does. keys: what the remote presses
    // on the question, if one comes (its title goes to *asked); watch runs
    // once the window plays, and the window is left with Escape after it.
    void Open(std::vector<int> keys, QString* asked, const std::function<void(TGomX&)>& watch)
    {
        // asked is cleared so the poll records only this opening's question; if it stays empty, no
        // question came.
        asked->clear();
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The first time the question is showing, its title is recorded and the keys are
            // pressed from a zero-delay timer. The keys are copied into the lambda, and the
            // presses run from the event loop rather than inside this timeout.
            if (question_->IsShowingModal() && question_->isVisible() && asked->isEmpty()) {
                *asked = TwoOps.Title;
                QTimer::singleShot(0, question_, [keys] {
                    for (const int key : keys)
                        question_->PressKey(key);
                });
            }
            // Once the window plays, the poll stops. A deferred call waits up to 10 s for playback
            // to pass 0.1 s, runs watch, then leaves with Escape.
            if (window_->IsShowingModal() && window_->isVisible()) {
                poll.stop();
                QTimer::singleShot(0, window_, [&] {
                    EXPECT_TRUE(WaitFor([] { return window_->GomX1->Position() > 0.1; }, 10000));
                    watch(*window_->GomX1);
                    window_->PressKey(vk::Escape);
                });
            }
        });
        poll.start();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // After 40 s a failure is recorded and both the question and the window are closed, so
        // PlayVideo still returns.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the question or the window stayed open";
            if (question_->IsShowingModal())
                question_->Close();
            window_->CloseVideo();
        });
        watchdog.start(40000);
        // The poll and the watchdog live on this stack frame, and PlayVideo returns only after the
        // window or the question has been closed.
        PlayVideo(film_, 1, QStringLiteral("NanumGothic"));
    }

    // The resume file is read afresh on each call; an empty optional means no place is kept for
    // this film. The value is in milliseconds.
    std::optional<std::int64_t> Kept() const { return resume::LoadResumePlaces(resume::ResumePlacesFile()).FilmMs(film_); }

    static TfrmGomX* window_;
    static Tfrm2Options* question_;
    QTemporaryDir user_;
    QString savedUserFolder_;
    QString film_;
};

TfrmGomX* FilmResumeTest::window_ = nullptr;
Tfrm2Options* FilmResumeTest::question_ = nullptr;

// Ten seconds on, then a little more, as someone who watched a while.
void WatchAWhile(TGomX& gomx)
{
    gomx.PlayerForward();
    // Waits up to 5 s for the jump to carry playback past 10.5 s.
    EXPECT_TRUE(WaitFor([&] { return gomx.Position() > 10.5; }, 5000)) << gomx.Position();
}

} // namespace

TEST_F(FilmResumeTest, LeftInTheMiddleItIsOfferedAndYesPlaysFromThere)
{
    QString asked;
    double leftAt = -1;
    Open({}, &asked, [&](TGomX& gomx) {
        WatchAWhile(gomx);
        leftAt = gomx.Position();
    });
    EXPECT_TRUE(asked.isEmpty()) << "nothing to offer the first time";
    ASSERT_TRUE(Kept());
    // The kept place, in milliseconds, divided by 1000 must lie within half a second of where the
    // film was left.
    EXPECT_NEAR(double(*Kept()) / 1000, leftAt, 0.5);

    double startedAt = -1;
    Open({ vk::Return }, &asked, [&](TGomX& gomx) { startedAt = gomx.Position(); });
    // Return takes the question's first answer, and the title shows the kept place through
    // PositionText.
    EXPECT_EQ(asked, QString::fromUtf8("이어서 볼까요? (%1부터)").arg(resume::PositionText(*Kept())));
    EXPECT_GE(startedAt, leftAt - 1.0);
    EXPECT_LT(startedAt, leftAt + 1.0);
}

TEST_F(FilmResumeTest, NoPlaysFromTheStartAndForgetsThePlace)
{
    QString asked;
    Open({}, &asked, WatchAWhile);
    ASSERT_TRUE(Kept());
    double startedAt = -1;
    // Right then Return takes the second answer: the film starts near zero.
    Open({ vk::Right, vk::Return }, &asked, [&](TGomX& gomx) { startedAt = gomx.Position(); });
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_LT(startedAt, 1.0);
    // Left at once, within its first seconds: nothing to offer next time.
    EXPECT_FALSE(Kept());
}

TEST_F(FilmResumeTest, WatchedToItsEndItIsForgotten)
{
    QString asked;
    Open({}, &asked, WatchAWhile);
    ASSERT_TRUE(Kept());
    Open({ vk::Return }, &asked, [](TGomX& gomx) {
        // Three jumps, each followed by a 300 ms pump, carry playback to the end; a film watched
        // to its end keeps no place.
        for (int jump = 0; jump < 3; ++jump) {
            gomx.PlayerForward();
            Pump(300);
        }
        // A jump past the end stops at its last picture.
        EXPECT_TRUE(WaitFor([&] { return gomx.EndReached() || gomx.Position() > gomx.Duration() - 1.5; }, 10000))
            << gomx.Position() << " of " << gomx.Duration();
    });
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_FALSE(Kept());
}

TEST_F(FilmResumeTest, ClosingTheQuestionPlaysNothingAndKeepsThePlace)
{
    QString asked;
    Open({}, &asked, WatchAWhile);
    const std::optional<std::int64_t> before = Kept();
    ASSERT_TRUE(before);
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    // shown records whether the window ever became visible; Escape closes the question as soon as
    // it appears.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        shown = shown || window_->isVisible();
        if (question_->IsShowingModal() && question_->isVisible())
            question_->PressKey(vk::Escape);
    });
    poll.start();
    PlayVideo(film_, 1, QStringLiteral("NanumGothic"));
    EXPECT_FALSE(shown);
    EXPECT_EQ(Kept(), before);
}

TEST_F(FilmResumeTest, ADamagedFileOffersNothing)
{
    QFile damaged(resume::ResumePlacesFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file holds a malformed entry for this film, further unreadable bytes and trailing zero
    // bytes. Loading it must yield no place: no question, and the film starts near zero.
    QByteArray bytes = "KIVORA RESUME 1\nF\t" + QFile::encodeName(film_) + "\t12x00\nF\t\xff\xfe\n";
    bytes.append(QByteArray(3, '\0'));
    damaged.write(bytes);
    damaged.close();
    QString asked;
    double startedAt = -1;
    Open({ vk::Return }, &asked, [&](TGomX& gomx) { startedAt = gomx.Position(); });
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_LT(startedAt, 1.0);
}
