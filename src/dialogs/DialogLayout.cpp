/*
 * Widget-free arithmetic for the touch dialogs. Each Layout function takes measured label sizes
 * and the monitor's left edge and size, and returns the window size, its position and the
 * positions of its children, centred with truncating division. The option-menu helpers pick the
 * longest row, stack the rows and move the highlight with wraparound. The message layout
 * optionally adds a reason line. The remaining functions step volume, fade alpha and repeat mode
 * within fixed ranges.
 */
#include "dialogs/DialogLayout.h"

#include <algorithm>

namespace dialogs {

QPoint CenterOnMonitor(QSize window, int monitorLeft, int monitorWidth, int monitorHeight)
{
    return { monitorLeft + (monitorWidth - window.width()) / 2, (monitorHeight - window.height()) / 2 };
}

QPoint CenterLabel(const QRect& area, QSize label)
{
    return { area.left() + area.width() / 2 - label.width() / 2, area.top() + area.height() / 2 - label.height() / 2 };
}

int LongestOption(const std::array<QString, MaxOptions + 1>& options, int count)
{
    // Starting from length 1 means a row needs at least two characters to win; row 0 is never
    // read.
    int best = 1;
    qsizetype bestLength = 1;
    // A count above MaxOptions is capped, and a count below 1 skips the loop and returns row 1.
    for (int i = 1; i <= std::min(count, MaxOptions); ++i) {
        if (options[i].size() > bestLength) {
            bestLength = options[i].size();
            best = i;
        }
    }
    return best;
}

MultiOptionsGeometry LayoutMultiOptions(int count, QSize longest, int previousTitleHeight, int monitorLeft,
                                        int monitorWidth, int monitorHeight)
{
    // Each row has 80 pixels of padding across and 20 down around the longest label.
    const int rowWidth = longest.width() + 80;
    const int rowHeight = longest.height() + 20;
    const int gap = 5;
    const int top = previousTitleHeight + 20 + 20;

    MultiOptionsGeometry g;
    // Three rows 60 high with top 100 give 3·60 + 100 + 2·5 + 10 = 300.
    g.form = QSize(rowWidth + 100, count * rowHeight + top + (count - 1) * gap + 10);
    g.formPos = CenterOnMonitor(g.form, monitorLeft, monitorWidth, monitorHeight);
    g.row = QSize(rowWidth, rowHeight);
    g.rowLeft = g.form.width() / 2 - rowWidth / 2;
    // The gap lies only between rows 1 and 2; the form height still reserves
    // one gap per row boundary, which leaves a little more room at the bottom.
    g.rowTop[1] = top;
    // With top 100 and rows 60 high, rows start at 100, 165 and 225.
    for (int k = 2; k <= MaxOptions; ++k)
        g.rowTop[k] = top + gap + (k - 1) * rowHeight;
    return g;
}

int MultiOptionsTitleLeft(int formWidth, int titleWidth) { return formWidth / 2 - titleWidth / 2; }

int StepHighlight(int current, int step, int count, const std::array<bool, MaxOptions + 1>& blank)
{
    // Up from row 1 wraps to count, and Down from count wraps to 1.
    const auto once = [&](int row) {
        row += step;
        if (row < 1)
            row = count;
        else if (row > count)
            row = 1;
        return row;
    };
    const auto isBlank = [&](int row) { return row >= 1 && row <= MaxOptions && blank[row]; };
    int row = once(current);
    // Only one blank row is skipped per press.
    if (isBlank(row))
        row = once(row);
    return row;
}

TwoOptionsGeometry LayoutTwoOptions(QSize question, int pictureHeight, int labelOneWidth, int labelTwoWidth,
                                    int monitorLeft, int monitorWidth, int monitorHeight)
{
    const int shapeWidth = AnswerShapeSize.width();
    // Never narrower than both answers with their gap and a margin, so a
    // short question cannot cut the answers off.
    const int answersWidth = 2 * shapeWidth + 30 + 2 * AnswerSideMargin;

    TwoOptionsGeometry g;
    g.titleHeight = question.height() + 40;
    // A 300-wide question gives max(400, 2·194 + 30 + 80) = 498.
    g.form = QSize(std::max(question.width() + 100, answersWidth),
                   g.titleHeight + pictureHeight + AnswerPanelHeight);
    g.formPos = CenterOnMonitor(g.form, monitorLeft, monitorWidth, monitorHeight);
    g.question = QPoint(g.form.width() / 2 - question.width() / 2, g.titleHeight / 2 - question.height() / 2);
    g.pictureTop = g.titleHeight;
    g.pictureHeight = pictureHeight;
    g.answersTop = g.titleHeight + pictureHeight;

    // b centres the two shapes as if they touched. Shape one moves 10 left of it and shape two
    // starts 20 past the touching point, which leaves a 30-pixel gap.
    const int b = (g.form.width() - shapeWidth - shapeWidth) / 2;
    g.shapeOne = QRect(QPoint(b - 10, AnswerShapeTop), AnswerShapeSize);
    g.shapeTwo = QRect(QPoint(b + shapeWidth + 20, AnswerShapeTop), AnswerShapeSize);
    // Each answer label is centred across its own shape.
    g.labelOneLeft = g.shapeOne.left() + (shapeWidth - labelOneWidth) / 2;
    g.labelTwoLeft = g.shapeTwo.left() + (shapeWidth - labelTwoWidth) / 2;
    return g;
}

TouchMsgGeometry LayoutTouchMsg(QSize message, QSize buttonText, int monitorLeft, int monitorWidth,
                                int monitorHeight)
{
    const int m = MessageMargin;
    TouchMsgGeometry g;
    // A 400×50 message gives a form 480 wide and 50 + 81 + 120 = 251 high.
    g.form = QSize(message.width() + 2 * m, message.height() + MessageButtonSize.height() + 3 * m);
    g.formPos = CenterOnMonitor(g.form, monitorLeft, monitorWidth, monitorHeight);
    g.message = QPoint((g.form.width() - message.width()) / 2, m);
    g.reason = QPoint(g.message.x(), m + message.height());
    g.button = QPoint((g.form.width() - MessageButtonSize.width()) / 2, message.height() + 2 * m);
    g.buttonText = QPoint((g.form.width() - buttonText.width()) / 2, g.button.y() + buttonText.height() / 2);
    return g;
}

TouchMsgGeometry LayoutTouchMsg(QSize message, QSize reason, QSize buttonText, int monitorLeft, int monitorWidth,
                                int monitorHeight)
{
    // QSize::isEmpty is true when either side is zero or less.
    if (reason.isEmpty())
        return LayoutTouchMsg(message, buttonText, monitorLeft, monitorWidth, monitorHeight);
    const int m = MessageMargin;
    // The text block is the message, the gap and the reason stacked.
    const int text = message.height() + ReasonGap + reason.height();
    TouchMsgGeometry g;
    g.form = QSize(std::max(message.width(), reason.width()) + 2 * m, text + MessageButtonSize.height() + 3 * m);
    g.formPos = CenterOnMonitor(g.form, monitorLeft, monitorWidth, monitorHeight);
    g.message = QPoint((g.form.width() - message.width()) / 2, m);
    g.reason = QPoint((g.form.width() - reason.width()) / 2, m + message.height() + ReasonGap);
    g.button = QPoint((g.form.width() - MessageButtonSize.width()) / 2, text + 2 * m);
    g.buttonText = QPoint((g.form.width() - buttonText.width()) / 2, g.button.y() + buttonText.height() / 2);
    return g;
}

int ReasonPointSize(int messagePoints)
{
    constexpr int Smallest = 21;
    // 40 points gives 30, 24 gives the floor of 21, and 18 stays 18 because the message is smaller
    // than the floor.
    return std::min(messagePoints, std::max(Smallest, messagePoints * 3 / 4));
}

// A 1920 monitor gives 1440.
int ReasonMaxWidth(int monitorWidth)
{
    // Unknown monitors get the width of a small one.
    return (monitorWidth > 0 ? monitorWidth : 1024) * 3 / 4;
}

// Only the low 24 colour bits are compared, so the top byte is ignored.
bool MessageTextIsBlack(std::uint32_t menuColor) { return (menuColor & 0xFFFFFF) == 0xFFFFFF; }

int SteppedVolume(int volume, int direction)
{
    if (direction > 0)
        return std::min(volume + VolumeStep, 255);
    if (direction < 0)
        return std::max(volume - VolumeStep, 0);
    return volume;
}

// Truncating division: 255 gives 10 segments of 23 = 230 pixels, and 24 gives none.
int VolumeBarWidth(int volume) { return (volume / VolumeStep) * VolumeSegmentWidth; }

std::vector<int> FadeAlphas(int alpha)
{
    // Masking keeps the start within 0..255. 200 steps by 20 down to 0, and 255 steps by 25 down
    // to 5. Below 10 the step is 0, so every value equals the start.
    alpha &= 0xFF;
    const int step = alpha / 10;
    std::vector<int> alphas;
    alphas.reserve(10);
    for (int i = 0; i < 10; ++i) {
        alpha = (alpha - step) & 0xFF;
        alphas.push_back(alpha);
    }
    return alphas;
}

// 3 or more returns to 1; lower values increase by one.
int NextRepeatMode(int mode) { return mode + 1 > 3 ? 1 : mode + 1; }

} // namespace dialogs
