#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The touch dialogs' placement rules and small state steps, free of widgets:
// the forms measure their labels and hand the sizes in. Division truncates
// toward zero, as C++ does.
namespace dialogs {

// Top-left corner of a window centred on a monitor area. The monitor's own
// top is not added: monitors lie side by side with their tops at 0.
QPoint CenterOnMonitor(QSize window, int monitorLeft, int monitorWidth, int monitorHeight);

// A label centred on a rectangle (rows and answer shapes).
QPoint CenterLabel(const QRect& area, QSize label);

// ---- Option menu ----

constexpr int MaxOptions = 10;

// The row (1-based) whose text has the most characters among rows 1..count;
// the first of equally long rows wins, row 1 when all are empty.
int LongestOption(const std::array<QString, MaxOptions + 1>& options, int count);

struct MultiOptionsGeometry {
    QSize form;
    QPoint formPos;
    QSize row;
    int rowLeft = 0;
    std::array<int, MaxOptions + 1> rowTop {}; // 1..10 used
};

// longest: the auto-sized label of the longest option; previousTitleHeight:
// the title label's height as the previous showing left it.
MultiOptionsGeometry LayoutMultiOptions(int count, QSize longest, int previousTitleHeight, int monitorLeft,
                                        int monitorWidth, int monitorHeight);

// The title's left edge; it sits centred, 18 pixels below the top.
int MultiOptionsTitleLeft(int formWidth, int titleWidth);
constexpr int MultiOptionsTitleTop = 18;

// One Up (step -1) or Down (+1) press: wraps within 1..count and steps over
// one blank row. blank[i] tells whether row i (1..10) has no text; rows
// outside 1..10 count as not blank.
int StepHighlight(int current, int step, int count, const std::array<bool, MaxOptions + 1>& blank);

// ---- Two-option question ----

constexpr QSize AnswerShapeSize { 194, 81 };
constexpr int AnswerPanelHeight = 118;
constexpr int AnswerShapeTop = 17;  // in the answer panel
constexpr int AnswerLabelTop = 36;  // in the answer panel
constexpr int QuestionPictureHeight = 200;
// Space left beside the answer shapes when the question is short.
constexpr int AnswerSideMargin = 40;

struct TwoOptionsGeometry {
    QSize form;
    QPoint formPos;
    int titleHeight = 0;     // the question panel
    QPoint question;
    int pictureTop = 0;      // the picture panel (below the question)
    int pictureHeight = 0;
    int answersTop = 0;      // the answer panel (at the bottom)
    QRect shapeOne;          // in the answer panel
    QRect shapeTwo;
    int labelOneLeft = 0;
    int labelTwoLeft = 0;
};

// pictureHeight: 200 with a picture, 1 without.
TwoOptionsGeometry LayoutTwoOptions(QSize question, int pictureHeight, int labelOneWidth, int labelTwoWidth,
                                    int monitorLeft, int monitorWidth, int monitorHeight);

// ---- Message ----

constexpr int MessageMargin = 40;
constexpr QSize MessageButtonSize { 194, 81 };

struct TouchMsgGeometry {
    QSize form;
    QPoint formPos;
    QPoint message;
    QPoint reason;
    QPoint button;
    QPoint buttonText;
};

TouchMsgGeometry LayoutTouchMsg(QSize message, QSize buttonText, int monitorLeft, int monitorWidth,
                                int monitorHeight);
// With a reason line under the message: the widest of the two sets the
// width, the reason sits ReasonGap below the message, centred, and the
// button moves down by it. An empty reason gives the layout without one.
TouchMsgGeometry LayoutTouchMsg(QSize message, QSize reason, QSize buttonText, int monitorLeft, int monitorWidth,
                                int monitorHeight);
constexpr int ReasonGap = 16;
// The reason's size: three quarters of the message's, yet no smaller than
// 21 points (28 pixels, what a viewer on the sofa still reads) unless the
// message itself is smaller.
int ReasonPointSize(int messagePoints);
// The widest a reason line may be on a monitor that wide.
int ReasonMaxWidth(int monitorWidth);

// The message is written black only on a background of exactly pure white.
bool MessageTextIsBlack(std::uint32_t menuColor);

// ---- Status overlays ----

constexpr int VolumeStep = 25;
constexpr int VolumeSegmentWidth = 23;

// The volume after one press: +1 up, -1 down, in steps of 25 within 0..255.
int SteppedVolume(int volume, int direction);
// The level bar shows volume div 25 of its ten segments.
int VolumeBarWidth(int volume);

// The alpha values of the ten fade steps, starting from the current value:
// each step takes away a tenth of the start, in 8-bit arithmetic.
std::vector<int> FadeAlphas(int alpha);

// Repeat one -> all in order -> all shuffled -> repeat one.
int NextRepeatMode(int mode);

} // namespace dialogs
