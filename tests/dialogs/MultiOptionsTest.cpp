/*
 * Tests the touch multiple-choice menu TfrmMultiOptions: it fills the global MultiOps settings,
 * shows the form modally with scripted keys or mouse events, and checks the globals it writes
 * back. A choice sets MultiOpsResult to -1 and MultiOpsIndex to the row, a cancel sets the result
 * to 0, and MultiOpsCurrent follows the highlight. Fill resets every setting before each test,
 * placing rows from index 1, and Show prepares the form and feeds keys through RunModalKeys.
 * WhiteRow finds the highlighted row by its white brush, and Click delivers a press and release
 * straight to a widget.
 */
#include "ModalScript.h"
#include "dialogs/touch_MultiOptions.h"
#include "platform/VirtualKeys.h"
#include "toolkit/Colors.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Eight rows with a blank seventh, which the keys step over.
const char* const kMainMenu[] = { "비디오", "음악", "사진", "인터넷 라디오", "날씨와 뉴스", "<미디어 직접 찾기>", "", "설정" };

class MultiOptionsTest : public ::testing::Test {
protected:
    // Alpha 200 makes the form partly transparent unless a test changes it.
    void SetUp() override { Fill(kMainMenu, 200); }

    template <size_t N>
    void Fill(const char* const (&rows)[N], int alpha)
    {
        // Clearing the settings first leaves every option beyond N empty.
        MultiOps = {};
        MultiOps.Title = QString::fromUtf8("선택하세요");
        for (size_t i = 0; i < N; ++i)
            MultiOps.Options[i + 1] = QString::fromUtf8(rows[i]);
        MultiOps.FontName = QStringLiteral("NanumGothic");
        MultiOps.FontSize = 30;
        MultiOps.Alpha = alpha;
        MultiOps.MenuColor = 0x000000;
        MultiOps.MonitorLeft = 1;
        MultiOps.MonitorWidth = 1920;
        MultiOps.MonitorHeight = 1080;
        MultiOpsCount = static_cast<int>(N);
        MultiOpsResult = 0;
        MultiOpsIndex = 1;
    }

    ModalRun Show(std::vector<int> keys)
    {
        PrepareToShow(form);
        return RunModalKeys(form, std::move(keys));
    }

    int WhiteRow() const
    {
        // The first white row sets white to its index and any later one sets it to -1, which stays
        // -1; so the result is the only white row, 0 for none, -1 for several.
        int white = 0;
        for (int i = 1; i <= dialogs::MaxOptions; ++i)
            if (form.shp[i]->BrushColor() == QColor(Qt::white))
                white = white ? -1 : i;
        return white;
    }

    TfrmMultiOptions form;
};

void Click(QWidget* target, QPoint pressAt, QPoint releaseAt)
{
    // Press and release positions are in target's coordinates; the global positions are mapped
    // from them.
    QMouseEvent press(QEvent::MouseButtonPress, pressAt, target->mapToGlobal(pressAt), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, target->mapToGlobal(releaseAt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace

TEST_F(MultiOptionsTest, KeysMoveTheHighlightAndChooseOrCancel)
{
    struct Case {
        int start;
        std::vector<int> keys;
        int result, index;
    } cases[] = {
        { 6, { vk::Down, vk::Return }, -1, 8 },           // over the blank seventh row
        { 8, { vk::Up, vk::Return }, -1, 6 },
        { 8, { vk::Down, vk::Return }, -1, 1 },           // wrap to the top
        { 1, { vk::Up, vk::Return }, -1, 8 },             // wrap to the bottom
        { 2, { vk::Return }, -1, 2 },
        { 3, { vk::Down, vk::Down, vk::Escape }, 0, 3 },  // a cancel leaves the index as it was
    };
    for (const auto& c : cases) {
        MultiOpsIndex = c.start;
        // A value neither a choice nor a cancel writes, so each case proves the result was set.
        MultiOpsResult = 7;
        const ModalRun run = Show(c.keys);
        EXPECT_FALSE(run.timedOut);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(MultiOpsResult, c.result) << "from row " << c.start;
        EXPECT_EQ(MultiOpsIndex, c.index) << "from row " << c.start;
    }
}

TEST_F(MultiOptionsTest, UpFromTheTopStepsOverABlankLastRow)
{
    const char* const rows[] = { "하나", "둘", "셋", "넷", "" };
    // Fully opaque; option 5 is blank.
    Fill(rows, 255);
    MultiOpsIndex = 1;
    Show({ vk::Up, vk::Return });
    EXPECT_EQ(MultiOpsResult, -1);
    // From row 1, Up wraps to the bottom and skips the blank row 5, landing on 4.
    EXPECT_EQ(MultiOpsIndex, 4);
}

TEST_F(MultiOptionsTest, ConsumesOnlyItsFourKeysAndHighlightsOneRow)
{
    MultiOpsIndex = 5;
    RunModal(form, { { 0, [&] {
                          EXPECT_EQ(WhiteRow(), 5);
                          int key = vk::Down;
                          // FormKeyDown sets a key it handles to 0 and leaves any other key as it
                          // was.
                          form.FormKeyDown(key, Qt::NoModifier);
                          EXPECT_EQ(key, 0);
                          EXPECT_EQ(MultiOpsCurrent, 6);
                          EXPECT_EQ(WhiteRow(), 6);
                          // Left, Right, Space and '5' pass through unchanged, and the highlight
                          // stays on 6.
                          for (int other : { vk::Left, vk::Right, vk::Space, int('5') }) {
                              key = other;
                              form.FormKeyDown(key, Qt::NoModifier);
                              EXPECT_EQ(key, other);
                          }
                          EXPECT_EQ(MultiOpsCurrent, 6);
                          key = vk::Escape;
                          form.FormKeyDown(key, Qt::NoModifier);
                          // Escape is consumed too and cancels, leaving result 0.
                          EXPECT_EQ(key, 0);
                      } } });
    EXPECT_EQ(MultiOpsResult, 0);
    // Non-highlighted rows vanish into the background.
    EXPECT_EQ(form.shp[1]->BrushColor(), toolkit::FromColorRef(MultiOps.MenuColor));
    EXPECT_EQ(form.shp[1]->PenColor(), toolkit::FromColorRef(MultiOps.MenuColor));
}

TEST_F(MultiOptionsTest, LaysOutFromTheMeasuredLabelsAndThePreviousTitleHeight)
{
    MultiOpsIndex = 1;
    Show({ vk::Escape });
    // The first showing puts row 1 below a title of the design height, 29.
    EXPECT_EQ(form.shp[1]->y(), 29 + 40);
    const QSize longest = form.sLabelFX[6]->size(); // "<미디어 직접 찾기>"
    // Arguments follow Fill: 8 rows, the longest label's size, the design title height 29, monitor
    // left 1 and a 1920 by 1080 monitor.
    const auto g = dialogs::LayoutMultiOptions(8, longest, 29, 1, 1920, 1080);
    EXPECT_EQ(form.size(), g.form);
    EXPECT_EQ(form.pos(), g.formPos);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(form.shp[k]->geometry(), QRect(QPoint(g.rowLeft, g.rowTop[k]), g.row)) << k;
        const QPoint labelCentre = form.sLabelFX[k]->geometry().center();
        const QPoint rowCentre = form.shp[k]->geometry().center();
        // Each label is centred on its row to within one pixel.
        EXPECT_NEAR(labelCentre.x(), rowCentre.x(), 1) << k;
        EXPECT_NEAR(labelCentre.y(), rowCentre.y(), 1) << k;
    }
    EXPECT_TRUE(form.shp[8]->isVisibleTo(&form));
    // Shapes beyond the count of 8 stay hidden.
    EXPECT_FALSE(form.shp[9]->isVisibleTo(&form));
    EXPECT_EQ(form.sLabelFXTitle->y(), 18);
    EXPECT_EQ(form.sLabelFXTitle->Caption(), QString::fromUtf8("선택하세요"));

    // The next showing sizes by the title this one left behind.
    const int titleHeight = form.sLabelFXTitle->height();
    // The title as laid out differs from 29, so the next check can tell which height was used.
    ASSERT_NE(titleHeight, 29);
    Show({ vk::Escape });
    EXPECT_EQ(form.shp[1]->y(), titleHeight + 40);
}

TEST_F(MultiOptionsTest, AlphaBlendsBelowOpaque)
{
    // At 200 the opacity is about 200 / 255 = 0.784; at 255 it is 1.
    for (const int alpha : { 200, 255 }) {
        MultiOps.Alpha = alpha;
        RunModal(form, { { 0, [&] {
                              EXPECT_EQ(form.AlphaValue(), alpha);
                              EXPECT_NEAR(form.windowOpacity(), alpha / 255.0, 0.01);
                              form.PressKey(vk::Escape);
                          } } });
    }
}

TEST_F(MultiOptionsTest, PressHighlightsAndReleaseChoosesOnTheLabelsOnly)
{
    MultiOpsIndex = 1;
    RunModal(form, { { 0, [&] {
                          // The blank part of row 3, beside its label, reacts to nothing.
                          const QRect row = form.shp[3]->geometry();
                          // Five pixels in from the row's left edge, beside its label.
                          const QPoint beside(row.left() + 5, row.center().y());
                          // Shapes let touches through to the form itself.
                          QWidget* under = form.childAt(beside);
                          // childAt gives null where no child takes the point, so the click then
                          // goes to the form itself.
                          if (!under)
                              under = &form;
                          EXPECT_EQ(qobject_cast<toolkit::TsLabelFX*>(under), nullptr);
                          Click(under, under->mapFrom(&form, beside), under->mapFrom(&form, beside));
                          EXPECT_TRUE(form.isVisible());
                          EXPECT_EQ(MultiOpsCurrent, 1);

                          // A blank row's label does nothing either.
                          Click(form.sLabelFX[7], QPoint(1, 1), QPoint(1, 1));
                          EXPECT_TRUE(form.isVisible());

                          // Press on "사진", release somewhere else: still "사진".
                          QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(), Qt::LeftButton,
                                            Qt::LeftButton, Qt::NoModifier);
                          QApplication::sendEvent(form.sLabelFX[3], &press);
                          EXPECT_EQ(MultiOpsCurrent, 3);
                          EXPECT_EQ(WhiteRow(), 3);
                          // The release lands far outside the label yet still chooses row 3.
                          QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-300, 500), QPointF(),
                                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                          QApplication::sendEvent(form.sLabelFX[3], &release);
                      } } });
    EXPECT_EQ(MultiOpsResult, -1);
    EXPECT_EQ(MultiOpsIndex, 3);
}

TEST_F(MultiOptionsTest, ARowCountOutsideTheRangeShowsNoRows)
{
    // A count of 11 is expected to show none of the rows rather than some of them.
    MultiOpsCount = 11;
    Show({ vk::Escape });
    for (int i = 1; i <= dialogs::MaxOptions; ++i)
        EXPECT_FALSE(form.shp[i]->isVisibleTo(&form)) << i;
}
