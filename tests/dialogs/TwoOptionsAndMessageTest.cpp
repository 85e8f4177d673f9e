/*
 * Covers the two-option question dialog and the single-message dialog. For the question it checks
 * keys and mouse on the answers, the layout, the optional picture and a missing picture; for the
 * message it checks size, text colour and closing. Each fixture fills the dialog's global record,
 * TwoOps or TouchMsg, before PrepareToShow, and results are read back from that record after the
 * modal run ends. Answered is -1 when an answer is chosen and 0 on a cancel, and ChosenOption
 * holds 1 or 2. The missing-picture notice goes through the Tfrm2Options::ShowMissingPicture hook,
 * which the fixture points at RecordNotice.
 */
#include "ModalScript.h"
#include "dialogs/touch_Message.h"
#include "dialogs/touch_TwoOptions.h"
#include "platform/VirtualKeys.h"

#include "NoticeReader.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds the texts passed to the hook, cleared in each SetUp.
QStringList missingPictureNotices;

void RecordNotice(QWidget*, const QString& text) { missingPictureNotices << text; }

class TwoOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TwoOps = {};
        TwoOps.Title = QString::fromUtf8("나리온을 닫을까요?");
        TwoOps.Option1 = QString::fromUtf8("예");
        TwoOps.Option2 = QString::fromUtf8("아니오");
        TwoOps.FontName = QStringLiteral("NanumGothic");
        TwoOps.FontSize = 30;
        TwoOps.Alpha = 230;
        TwoOps.MenuColor = 0x000000;
        TwoOps.MonitorLeft = 1;
        TwoOps.MonitorWidth = 1920;
        TwoOps.MonitorHeight = 1080;
        // Puts the highlight on the second answer when the dialog opens.
        TwoOps.InitialOption = 2;
        Tfrm2Options::ShowMissingPicture = RecordNotice;
        missingPictureNotices.clear();
    }

    // Prepares the form and runs it, feeding the keys in order, and returns the run's timing.
    ModalRun Show(std::vector<int> keys)
    {
        PrepareToShow(form);
        return RunModalKeys(form, std::move(keys));
    }

    Tfrm2Options form;
};

// Sends a left-button press or release at (3,3) inside w. The button is held only in the press
// event, as a real release reports no held buttons.
void Press(QWidget* w, QEvent::Type type)
{
    QMouseEvent e(type, QPointF(3, 3), QPointF(), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(TwoOptionsTest, ExitQuestionAnswers)
{
    // Each case gives the keys pressed, then the expected Answered and ChosenOption. Both fields
    // are preset to 5 and 99, so each must be written, or left alone, by the dialog.
    struct Case {
        std::vector<int> keys;
        int answered, chosen;
    } cases[] = {
        { { vk::Return }, -1, 2 },                       // Enter right away: "아니오"
        { { vk::Left, vk::Return }, -1, 1 },             // "예"
        { { vk::Right, vk::Return }, -1, 2 },            // Right on "아니오" changes nothing
        { { vk::Left, vk::Left, vk::Return }, -1, 1 },   // Left on "예" changes nothing
        { { vk::Left, vk::Right, vk::Return }, -1, 2 },
        { { vk::Left, vk::Escape }, 0, 99 },             // a cancel keeps ChosenOption
    };
    for (const auto& c : cases) {
        TwoOps.Answered = 5;
        TwoOps.ChosenOption = 99;
        const ModalRun run = Show(c.keys);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(TwoOps.Answered, c.answered);
        EXPECT_EQ(TwoOps.ChosenOption, c.chosen);
    }
}

TEST_F(TwoOptionsTest, ShortQuestionDialogHoldsBothAnswers)
{
    RunModal(form, { { 0, [&] {
                          EXPECT_TRUE(form.isVisible());
                          EXPECT_GE(form.shpOne->x(), 0);
                          EXPECT_LT(form.shpTwo->geometry().right(), form.width());
                          EXPECT_LT(form.sLabelFXTitle->width() + 100, form.width()); // the question is the narrower
                          // Each answer's text sits on its shape.
                          EXPECT_TRUE(form.shpOne->geometry().contains(form.sLabelFX1->geometry()));
                          EXPECT_TRUE(form.shpTwo->geometry().contains(form.sLabelFX2->geometry()));
                          // The highlighted answer is white and the other is black; InitialOption
                          // 2 puts the highlight on the second answer.
                          EXPECT_EQ(form.shpTwo->BrushColor(), QColor(Qt::white));
                          EXPECT_EQ(form.shpOne->BrushColor(), QColor(Qt::black));
                          EXPECT_EQ(form.AlphaValue(), 230);
                          EXPECT_FALSE(form.pnImg->isVisibleTo(&form));
                          // Without a picture the height is the title height plus 40, 1 and 118
                          // for the answers row.
                          EXPECT_EQ(form.height(), form.sLabelFXTitle->height() + 40 + 1 + 118);
                          form.PressKey(vk::Escape);
                      } } });
}

TEST_F(TwoOptionsTest, PictureShowsAboveTheAnswers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sky.png"));
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(file));
    TwoOps.Title = QString::fromUtf8("이 이미지로 배경을 바꿀까요?");
    TwoOps.ImageFile = file;
    RunModal(form, { { 0, [&] {
                          EXPECT_TRUE(form.pnImg->isVisibleTo(&form));
                          // A 400×300 image goes into a picture area 200 pixels high, between the
                          // title and the answers.
                          EXPECT_EQ(form.pnImg->height(), 200);
                          EXPECT_FALSE(form.Image1->IsEmpty());
                          EXPECT_EQ(form.pnOptions->y(), form.pnTitle->height() + 200);
                          EXPECT_EQ(form.height(), form.pnTitle->height() + 200 + 118);
                          form.PressKey(vk::Left);
                          form.PressKey(vk::Return);
                      } } });
    EXPECT_TRUE(missingPictureNotices.isEmpty());
    EXPECT_EQ(TwoOps.Answered, -1);
    EXPECT_EQ(TwoOps.ChosenOption, 1);
}

TEST_F(TwoOptionsTest, MissingPictureIsReportedAndCountsAsCancelled)
{
    QTemporaryDir dir;
    // The file is never created, so this path inside a live temporary directory does not exist.
    TwoOps.ImageFile = dir.filePath(QStringLiteral("deleted.jpg"));
    TwoOps.Answered = -1;
    TwoOps.ChosenOption = 1;
    // Preset to a chosen answer, so the test shows that the dialog writes the cancel values
    // itself.
    PrepareToShow(form);
    // The dialog closes itself while it lays itself out; nothing else may be needed.
    const ModalRun run = RunModal(form, {}, 3000);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(missingPictureNotices.size(), 1);
    EXPECT_EQ(missingPictureNotices[0], TwoOps.ImageFile + QString::fromUtf8(" 이미지를 찾을 수 없습니다!"));
    EXPECT_EQ(TwoOps.Answered, 0);
    // ChosenOption ends at 2, not the 1 it held before this showing.
    EXPECT_EQ(TwoOps.ChosenOption, 2);

    // With the program's own notice: closing it hands the activation back
    // to the question, which must not start over.
    Tfrm2Options::ShowMissingPicture = Tfrm2Options::StandardMissingPicture;
    {
        NoticeReader notices;
        PrepareToShow(form);
        const ModalRun withNotice = RunModal(form, {}, 3000);
        EXPECT_FALSE(withNotice.timedOut);
        EXPECT_EQ(notices.Messages(), QStringList { TwoOps.ImageFile + QString::fromUtf8(" 이미지를 찾을 수 없습니다!") });
        EXPECT_EQ(TwoOps.Answered, 0);
        EXPECT_FALSE(form.isVisible());
    }
    Tfrm2Options::ShowMissingPicture = RecordNotice;

    // The next showing with a good question works as usual.
    TwoOps.ImageFile.clear();
    // Only one notice in all, so this showing with a good question reported nothing.
    Show({ vk::Left, vk::Return });
    EXPECT_EQ(TwoOps.ChosenOption, 1);
    EXPECT_EQ(missingPictureNotices.size(), 1);
}

TEST_F(TwoOptionsTest, PressHighlightsAndReleaseChooses)
{
    RunModal(form, { { 0, [&] {
                          Press(form.sLabelFX1, QEvent::MouseButtonPress);
                          // The press alone moves the highlight to the first answer, and the
                          // release then chooses it.
                          EXPECT_EQ(TwoOpsCurrent, 1);
                          EXPECT_EQ(form.shpOne->BrushColor(), QColor(Qt::white));
                          EXPECT_EQ(form.shpTwo->BrushColor(), QColor(Qt::black));
                          Press(form.sLabelFX1, QEvent::MouseButtonRelease);
                      } } });
    EXPECT_EQ(TwoOps.Answered, -1);
    EXPECT_EQ(TwoOps.ChosenOption, 1);
}

namespace {

class TouchMsgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TouchMsg = {};
        // Margin starts at 7 so the test can see that the layout sets it to 40.
        TouchMsg.Margin = 7;
        TouchMsg.Message = QString::fromUtf8("음악 폴더를 찾을 수 없습니다!");
        TouchMsg.OKText = QStringLiteral("OK");
        TouchMsg.FontName = QStringLiteral("NanumGothic");
        TouchMsg.FontSize = 30;
        TouchMsg.Alpha = 220;
        TouchMsg.MenuColor = 0x000000;
        TouchMsg.MonitorLeft = 1;
        TouchMsg.MonitorWidth = 1920;
        TouchMsg.MonitorHeight = 1080;
    }
    TfrmTouchMsg form;
};

} // namespace

TEST_F(TouchMsgTest, SizeFollowsTheMessageAndKeysClose)
{
    for (const int key : { vk::Return, vk::Escape }) {
        PrepareToShow(form);
        const ModalRun run = RunModal(form, { { 0, [&] {
                                                   const QSize msg = form.sLabelFXMsg->size();
                                                   // 40 on each side of the message; the height adds 81
                                                   // for the OK shape and 120.
                                                   EXPECT_EQ(form.size(), QSize(msg.width() + 80, msg.height() + 81 + 120));
                                                   EXPECT_EQ(form.sLabelFXMsg->pos(), QPoint(40, 40));
                                                   EXPECT_EQ(form.shp->size(), QSize(194, 81));
                                                   EXPECT_TRUE(form.shp->geometry().contains(form.sLabelFXOK->geometry()));
                                                   // Vertically centred on the 1080-pixel-high monitor.
                                                   EXPECT_EQ(form.pos().y(), (1080 - form.height()) / 2);
                                                   form.PressKey(key);
                                               } } });
        EXPECT_FALSE(run.timedOut) << key;
        EXPECT_EQ(TouchMsg.Margin, 40);
    }
}

TEST_F(TouchMsgTest, TextIsBlackOnlyOnPureWhite)
{
    struct Case {
        std::uint32_t menu;
        QColor text;
    } cases[] = { { 0xFFFFFF, Qt::black }, { 0xFEFEFE, Qt::white }, { 0x000000, Qt::white }, { 0x804000, Qt::white } };
    for (const auto& c : cases) {
        TouchMsg.MenuColor = c.menu;
        PrepareToShow(form);
        // Escape closes the dialog at once, and the colour is read after the run.
        RunModalKeys(form, { vk::Escape });
        EXPECT_EQ(form.sLabelFXMsg->TextColor(), c.text) << std::hex << c.menu;
    }
}

TEST_F(TouchMsgTest, ReleasingOnTheButtonTextCloses)
{
    PrepareToShow(form);
    const ModalRun run = RunModal(form, { { 0, [&] {
                                               Press(form.sLabelFXOK, QEvent::MouseButtonPress);
                                               // The press alone must not close the dialog.
                                               EXPECT_TRUE(form.isVisible());
                                               Press(form.sLabelFXOK, QEvent::MouseButtonRelease);
                                           } } });
    EXPECT_FALSE(run.timedOut);
    EXPECT_FALSE(form.isVisible());
}
