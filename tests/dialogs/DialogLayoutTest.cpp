/*
 * Checks the layout arithmetic of the dialogs module against worked numbers. LayoutMultiOptions,
 * LayoutTwoOptions and LayoutTouchMsg take measured text sizes plus a monitor's left edge, width
 * and height, and return form sizes, form positions and control placements. Smaller helpers pick
 * the longest option, move the highlight past blank rows, size the reason line, choose the text
 * colour, step the volume, compute fade alphas and cycle the repeat mode. Option arrays are
 * indexed from 1 and hold MaxOptions+1 slots.
 */
#include "dialogs/DialogLayout.h"

#include <gtest/gtest.h>

using namespace dialogs;

namespace {

// Rows are stored from index 1, and slot 0 stays an empty string, matching the 1-based rows the
// layout functions read.
std::array<QString, MaxOptions + 1> Options(std::initializer_list<const char*> rows)
{
    std::array<QString, MaxOptions + 1> options;
    int i = 1;
    for (const char* row : rows)
        options[i++] = QString::fromUtf8(row);
    return options;
}

std::array<bool, MaxOptions + 1> BlankRows(std::initializer_list<int> rows)
{
    // Value-initialised, so every row not named is false.
    std::array<bool, MaxOptions + 1> blank {};
    for (int row : rows)
        blank[row] = true;
    return blank;
}

} // namespace

TEST(MultiOptionsLayout, WorkedExampleOfEightRows)
{
    // The first row starts at 69 and the second 50 below it, and each later row is 45 below the
    // previous one, so row 8 is at 69 + 5 + 7 * 45 = 389.
    const auto g = LayoutMultiOptions(8, QSize(120, 25), 29, 1, 1920, 1080);
    EXPECT_EQ(g.row, QSize(200, 45));
    EXPECT_EQ(g.form, QSize(300, 474));
    EXPECT_EQ(g.rowLeft, 50);
    EXPECT_EQ(g.rowTop[1], 69);
    EXPECT_EQ(g.rowTop[2], 119);
    EXPECT_EQ(g.rowTop[3], 164);
    EXPECT_EQ(g.rowTop[8], 69 + 5 + 7 * 45);
    // Centred on the monitor whose Left is its edge + 1; the top from 0.
    EXPECT_EQ(g.formPos, QPoint(1 + (1920 - 300) / 2, (1080 - 474) / 2));
    // For a 300-wide form and a 101-wide title, the title starts at 100.
    EXPECT_EQ(MultiOptionsTitleLeft(300, 101), 150 - 50);
}

TEST(MultiOptionsLayout, CentringTruncatesTowardZeroOnNegativeOffsets)
{
    // A form wider than a small monitor goes left of the monitor's edge.
    const auto g = LayoutMultiOptions(1, QSize(1000, 25), 29, 1, 1001, 100);
    // The form is the row width plus 180. 1001 - 1180 gives -179, and C++ integer division
    // truncates -179 / 2 to -89, so the form starts at -88.
    EXPECT_EQ(g.form.width(), 1180);
    EXPECT_EQ(g.formPos.x(), 1 - 89); // -179 div 2 is -89, not -90
}

TEST(MultiOptionsLayout, LongestOptionPicksTheFirstOfEqualLengthWithinTheRowCount)
{
    struct Case {
        std::array<QString, MaxOptions + 1> options;
        int count;
        int longest;
    } cases[] = {
        { Options({ "비디오", "음악", "사진", "인터넷 라디오", "날씨와 뉴스", "<미디어 직접 찾기>", "", "설정" }), 8, 6 },
        { Options({ "ab", "abcd", "wxyz", "a" }), 4, 2 },        // equal lengths: the first wins
        { Options({ "", "", "" }), 3, 1 },                       // all empty: row 1
        { Options({ "a", "", "" }), 3, 1 },                      // length 1 never beats the start
        { Options({ "ab", "abc", "a very long row" }), 2, 2 },   // rows beyond the count do not size
    };
    for (const auto& c : cases)
        EXPECT_EQ(LongestOption(c.options, c.count), c.longest) << c.count;
}

TEST(MultiOptionsLayout, StepsWrapAndSkipOneBlankRow)
{
    struct Case {
        int current, step, count;
        std::array<bool, MaxOptions + 1> blank;
        int expected;
    } cases[] = {
        { 6, +1, 8, BlankRows({ 7 }), 8 },  // over the blank seventh row
        { 8, -1, 8, BlankRows({ 7 }), 6 },
        { 8, +1, 8, BlankRows({ 7 }), 1 },  // wraps to the top
        { 1, -1, 8, BlankRows({ 7 }), 8 },  // wraps to the bottom
        { 1, -1, 5, BlankRows({ 5 }), 4 },  // wraps onto a blank last row and steps over it
        { 4, +1, 5, BlankRows({ 5 }), 1 },
        { 1, +1, 8, BlankRows({ 2, 7 }), 3 },
        { 3, -1, 8, BlankRows({ 2, 7 }), 1 },
        { 2, +1, 8, BlankRows({ 3, 4 }), 4 }, // only one blank row is skipped per press
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepHighlight(c.current, c.step, c.count, c.blank), c.expected)
            << c.current << (c.step > 0 ? " down" : " up");
}

TEST(TwoOptionsLayout, ShortQuestionStillFitsBothAnswers)
{
    // "나리온을 닫을까요?" measures far less than the two answers need.
    const auto g = LayoutTwoOptions(QSize(250, 48), 1, 40, 80, 1, 1920, 1080);
    EXPECT_GE(g.shapeOne.left(), 0);
    EXPECT_LE(g.shapeTwo.right(), g.form.width() - 1);
    // Shape one ends at b+183 and shape two starts at b+214, which leaves a 30-pixel gap.
    EXPECT_EQ(g.shapeTwo.left() - g.shapeOne.right() - 1, 30);
    EXPECT_EQ(g.form.width(), 2 * 194 + 30 + 2 * AnswerSideMargin);
    EXPECT_EQ(g.form.height(), 48 + 40 + 1 + 118);
}

TEST(TwoOptionsLayout, WideQuestionSetsTheWidthByTheDocumentedFormulas)
{
    const QSize question(700, 48);
    const auto g = LayoutTwoOptions(question, QuestionPictureHeight, 40, 80, 1, 1920, 1080);
    EXPECT_EQ(g.form, QSize(800, 88 + 200 + 118));
    EXPECT_EQ(g.titleHeight, 88);
    // The question is centred in the 88-high title: 400 - 350 = 50 and 44 - 24 = 20.
    EXPECT_EQ(g.question, QPoint(400 - 350, 44 - 24));
    EXPECT_EQ(g.pictureTop, 88);
    EXPECT_EQ(g.answersTop, 288);
    // b = (800 - 388) / 2 = 206, so shape one starts at 196 and shape two at 420.
    const int b = (800 - 194 - 194) / 2;
    EXPECT_EQ(g.shapeOne, QRect(b - 10, 17, 194, 81));
    EXPECT_EQ(g.shapeTwo, QRect(b + 194 + 20, 17, 194, 81));
    EXPECT_EQ(g.labelOneLeft, b - 10 + (194 - 40) / 2);
    EXPECT_EQ(g.labelTwoLeft, b + 214 + (194 - 80) / 2);
    EXPECT_EQ(g.formPos, QPoint(1 + (1920 - 800) / 2, (1080 - 406) / 2));
}

TEST(TouchMsgLayout, SizeFollowsTheMessage)
{
    const auto g = LayoutTouchMsg(QSize(517, 48), QSize(40, 32), 1921, 1280, 720);
    // The width is the message plus 80 (597) and the height is the message plus 201 (249), which
    // centres the form at 1921 + 341 = 2262, 235.
    EXPECT_EQ(g.form, QSize(517 + 80, 48 + 81 + 120));
    EXPECT_EQ(g.formPos, QPoint(1921 + (1280 - 597) / 2, (720 - 249) / 2));
    EXPECT_EQ(g.message, QPoint(40, 40));
    EXPECT_EQ(g.button, QPoint((597 - 194) / 2, 48 + 80));
    EXPECT_EQ(g.buttonText, QPoint((597 - 40) / 2, 128 + 16));
}

TEST(TouchMsgLayout, AReasonLineGoesUnderTheMessage)
{
    struct Case {
        QSize message, reason;
        int width;        // the form's
        int reasonLeft;
    };
    // The reason narrower than the message, and wider: the wider sets the width.
    const Case cases[] = { { { 517, 48 }, { 300, 38 }, 517 + 80, (597 - 300) / 2 },
                           { { 300, 48 }, { 700, 38 }, 700 + 80, 40 } };
    for (const Case& c : cases) {
        const auto g = LayoutTouchMsg(c.message, c.reason, QSize(40, 32), 1, 1920, 1080);
        const int height = 48 + 16 + 38 + 81 + 120;
        EXPECT_EQ(g.form, QSize(c.width, height));
        EXPECT_EQ(g.formPos, QPoint(1 + (1920 - c.width) / 2, (1080 - height) / 2));
        EXPECT_EQ(g.message, QPoint((c.width - c.message.width()) / 2, 40));
        EXPECT_EQ(g.reason, QPoint(c.reasonLeft, 40 + 48 + 16));
        EXPECT_EQ(g.button, QPoint((c.width - 194) / 2, 48 + 16 + 38 + 80));
        EXPECT_EQ(g.buttonText.y(), g.button.y() + 16);
    }
    // Without a reason, exactly the layout of a message alone.
    const auto alone = LayoutTouchMsg(QSize(517, 48), QSize(40, 32), 1921, 1280, 720);
    // An empty QSize() stands for having no reason line.
    const auto empty = LayoutTouchMsg(QSize(517, 48), QSize(), QSize(40, 32), 1921, 1280, 720);
    EXPECT_EQ(empty.form, alone.form);
    EXPECT_EQ(empty.formPos, alone.formPos);
    EXPECT_EQ(empty.button, alone.button);
    EXPECT_EQ(empty.buttonText, alone.buttonText);
}

TEST(TouchMsgLayout, ReasonSizes)
{
    // Three quarters of the message, no smaller than 21 points unless the message is.
    for (const auto& [message, reason] : { std::pair { 40, 30 }, { 30, 22 }, { 24, 21 }, { 21, 21 }, { 16, 16 }, { 72, 54 } })
        EXPECT_EQ(ReasonPointSize(message), reason) << message;
    // 1440 is three quarters of 1920. A zero width still gives 768.
    EXPECT_EQ(ReasonMaxWidth(1920), 1440);
    EXPECT_EQ(ReasonMaxWidth(0), 768);
}

TEST(TouchMsgLayout, BlackTextOnlyOnPureWhite)
{
    // Only exactly 0xFFFFFF gives black text; one step less in any channel does not.
    EXPECT_TRUE(MessageTextIsBlack(0xFFFFFF));
    for (const std::uint32_t color : { 0x000000u, 0xFEFFFFu, 0xFFFEFFu, 0xFFFFFEu, 0x808080u })
        EXPECT_FALSE(MessageTextIsBlack(color)) << std::hex << color;
}

TEST(VolumeSteps, ClampAndBarWidth)
{
    struct Case {
        // The volume moves by 25 within 0 to 255. The bar is 23 pixels per whole step of 25, so 49
        // gives one segment (23) and 230 gives nine (207).
        int volume, direction, expected, bar;
    } cases[] = {
        { 255, +1, 255, 230 }, // ten segments, the last cut by two pixels
        { 255, -1, 230, 207 }, // nine
        { 20, -1, 0, 0 },
        { 0, -1, 0, 0 },
        { 0, +1, 25, 23 },
        { 250, +1, 255, 230 },
        { 24, +1, 49, 23 },
    };
    for (const auto& c : cases) {
        const int v = SteppedVolume(c.volume, c.direction);
        EXPECT_EQ(v, c.expected) << c.volume;
        EXPECT_EQ(VolumeBarWidth(v), c.bar) << c.volume;
    }
    // From full volume downwards the levels are 230, 205, ..., 5, 0.
    int v = 255;
    std::vector<int> seen;
    // 230, 205, ... 5 are ten levels, and the step to 0 makes eleven.
    while (v > 0)
        seen.push_back(v = SteppedVolume(v, -1));
    EXPECT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[9], 5);
    EXPECT_EQ(seen.back(), 0);
}

TEST(Fade, TenStepsOfATenthOfTheStart)
{
    // Each step subtracts a tenth of the start with integer division, so 255 loses 25 each time
    // and ends at 5, while 5 loses 0 and stays 5.
    EXPECT_EQ(FadeAlphas(230), (std::vector<int> { 207, 184, 161, 138, 115, 92, 69, 46, 23, 0 }));
    EXPECT_EQ(FadeAlphas(255), (std::vector<int> { 230, 205, 180, 155, 130, 105, 80, 55, 30, 5 }));
    EXPECT_EQ(FadeAlphas(5), std::vector<int>(10, 5));
}

TEST(RepeatModeCycle, AdvancesOneToThreeAndBack)
{
    // Modes run 1, 2, 3 and then return to 1.
    EXPECT_EQ(NextRepeatMode(1), 2);
    EXPECT_EQ(NextRepeatMode(2), 3);
    EXPECT_EQ(NextRepeatMode(3), 1);
}
