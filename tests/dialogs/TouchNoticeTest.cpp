/*
 * Checks ShowTouchNotice: the message dialog it fills from the user's settings, the reason line it
 * adds under the message, the monitor it centres on, and that a notice already open blocks a
 * second one. NoticeReader catches each notice shown, with its record, shown texts and geometry,
 * and gives access to the dialog. The fixture saves Settings and the first monitor entry, sets a
 * known font, size, colour and a 1280×720 start monitor, and restores both afterwards, because the
 * code under test reads these globals.
 */
#include "ModalScript.h"
#include "NoticeReader.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/TouchNotice.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class TouchNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = Settings;
        savedMonitor_ = MonitorTable[1];
        SetDefaultSettings(Settings);
        Settings.FontName.Set(QStringLiteral("NanumGothic"));
        Settings.FontSize = 30;
        Settings.MenuColor = 0x00603010;
        // A start monitor unlike the test's screen, so that a notice shows
        // which of the two it was centred on.
        MonitorTable[1] = { 1280, 720, 1 };
    }
    void TearDown() override
    {
        Settings = saved_;
        MonitorTable[1] = savedMonitor_;
    }

    TSettings saved_ {};
    TMonitor savedMonitor_ {};
};

} // namespace

TEST_F(TouchNoticeTest, TheUsersLookAndAReasonLineUnderTheMessage)
{
    NoticeReader notices;
    for (const bool transparent : { true, false }) {
        // Transparency -1 gives alpha 220 and 0 gives 255. One reader counts across both passes,
        // so the count is 1 and then 2.
        Settings.Transparency = transparent ? -1 : 0;
        // The reason holds a \r line break, which must come through unchanged.
        dialogs::ShowTouchNotice(nullptr, U("날씨 정보를 가져오지 못했습니다"), U("연결할 수 없습니다\rgeocoding-api.open-meteo.com"));
        ASSERT_EQ(notices.Count(), transparent ? 1 : 2);
        const NoticeReader::Notice& n = notices.Last();
        EXPECT_EQ(n.shownMessage, U("날씨 정보를 가져오지 못했습니다"));
        EXPECT_EQ(n.shownReason, U("연결할 수 없습니다\rgeocoding-api.open-meteo.com"));
        EXPECT_EQ(n.record.OKText, QStringLiteral("OK"));
        EXPECT_EQ(n.record.FontName, QStringLiteral("NanumGothic"));
        EXPECT_EQ(n.record.FontSize, 30);
        EXPECT_EQ(n.record.MenuColor, 0x00603010u);
        EXPECT_EQ(n.record.Alpha, transparent ? 220 : 255);
        // Not on a window: the start monitor.
        EXPECT_EQ(n.record.MonitorLeft, 1);
        EXPECT_EQ(n.record.MonitorWidth, 1280);
        EXPECT_EQ(n.record.MonitorHeight, 720);
    }

    // The reason is smaller than the message, under it, and the dialog takes its extra height.
    TfrmTouchMsg& form = notices.Dialog();
    const QFontInfo message(form.sLabelFXMsg->font());
    const QFontInfo reason(form.sLabelFXReason->font());
    EXPECT_LT(reason.pixelSize(), message.pixelSize());
    EXPECT_GE(reason.pixelSize(), 28) << "readable from the sofa";
    EXPECT_GE(form.sLabelFXReason->y(), form.sLabelFXMsg->geometry().bottom() + dialogs::ReasonGap);
    const QSize msg = form.sLabelFXMsg->size();
    const QSize why = form.sLabelFXReason->size();
    // Width is the wider of message and reason plus 80. Height stacks the message, ReasonGap, the
    // reason, 81 and 120, so a reason adds its own height plus ReasonGap to the size without one.
    EXPECT_EQ(form.size(),
              QSize(std::max(msg.width(), why.width()) + 80, msg.height() + dialogs::ReasonGap + why.height() + 81 + 120));
    // The OK shape sits below the reason.
    EXPECT_GT(form.shp->y(), form.sLabelFXReason->geometry().bottom());
}

TEST_F(TouchNoticeTest, WithoutAReasonTheDialogIsTheDocumentedOne)
{
    NoticeReader notices;
    // A notice with a reason goes first, so a reason left in shared state would show up on the
    // next notice.
    dialogs::ShowTouchNotice(nullptr, U("긴 이유가 있는 알림"), U("이유"));
    dialogs::ShowTouchNotice(nullptr, U("음악 폴더를 찾을 수 없습니다!"));
    ASSERT_EQ(notices.Count(), 2);
    EXPECT_EQ(notices.Last().shownReason, QString()) << "the reason of the notice before must not stay";
    TfrmTouchMsg& form = notices.Dialog();
    EXPECT_FALSE(form.sLabelFXReason->isVisible());
    const QSize msg = form.sLabelFXMsg->size();
    // The same rule as without a reason: the message plus 80 wide, and the message plus 81 plus
    // 120 high.
    EXPECT_EQ(notices.Last().geometry.size(), QSize(msg.width() + 80, msg.height() + 81 + 120));
    EXPECT_EQ(form.sLabelFXMsg->pos(), QPoint(40, 40));
}

TEST_F(TouchNoticeTest, CentredOnTheMonitorOfTheWindowItSpeaksFor)
{
    NoticeReader notices;
    QWidget window;
    window.show();
    const QRect screen = window.screen()->geometry();
    // If the screen were 1280×720, the two monitors could not be told apart.
    ASSERT_NE(screen.size(), QSize(1280, 720)) << "the test needs a screen unlike the start monitor";
    dialogs::ShowTouchNotice(&window, U("사진을 보여줄 수 없습니다"));
    ASSERT_EQ(notices.Count(), 1);
    const TTouchMSG& r = notices.Last().record;
    // MonitorLeft is one more than the screen's left edge, so a screen at x 0 gives 1.
    EXPECT_EQ(r.MonitorLeft, screen.left() + 1);
    EXPECT_EQ(r.MonitorWidth, screen.width());
    EXPECT_EQ(r.MonitorHeight, screen.height());
    const QRect shown = notices.Last().geometry;
    // The centres must match within one pixel, since odd sizes are halved.
    EXPECT_LE(std::abs(shown.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(shown.center().y() - screen.center().y()), 1);

    // A window that is not on the screen: the start monitor.
    window.hide();
    dialogs::ShowTouchNotice(&window, U("사진을 보여줄 수 없습니다"));
    ASSERT_EQ(notices.Count(), 2);
    EXPECT_EQ(notices.Last().record.MonitorWidth, 1280);

    struct Case {
        QRect screen;
        TMonitor monitor;
    };
    // The second screen starts at x 1920, so its Left is 1921.
    for (const Case& c : { Case { { 0, 0, 1920, 1080 }, { 1920, 1080, 1 } }, Case { { 1920, 0, 1280, 720 }, { 1280, 720, 1921 } } }) {
        const TMonitor m = dialogs::MonitorOfScreen(c.screen);
        EXPECT_EQ(m.Width, c.monitor.Width);
        EXPECT_EQ(m.Height, c.monitor.Height);
        EXPECT_EQ(m.Left, c.monitor.Left);
    }
}

TEST_F(TouchNoticeTest, ANoticeIsNotStackedOnAnother)
{
    NoticeReader notices;
    // KeepOpen holds the first notice open, so the timers below can act while it is up.
    notices.KeepOpen(true);
    int secondReturned = 0;
    // The zero-delay timer fires once the first ShowTouchNotice has entered its modal loop. The 5
    // s close ends the run if the Escape never lands.
    QTimer::singleShot(0, &notices, [&] {
        // The first notice is up: a second one returns at once and changes nothing.
        QTimer::singleShot(50, &notices, [&] {
            dialogs::ShowTouchNotice(nullptr, U("두 번째"), U("이유"));
            ++secondReturned;
            EXPECT_EQ(notices.Dialog().sLabelFXMsg->Caption(), U("첫 번째"));
            EXPECT_EQ(TouchMsg.Message, U("첫 번째"));
            notices.Dialog().PressKey(vk::Escape);
        });
        QTimer::singleShot(5000, &notices, [&] { notices.Dialog().Close(); });
    });
    // Blocks until the Escape above closes this first notice.
    dialogs::ShowTouchNotice(nullptr, U("첫 번째"));
    EXPECT_EQ(secondReturned, 1);
    EXPECT_EQ(notices.Messages(), QStringList { U("첫 번째") });
    EXPECT_FALSE(notices.Dialog().isVisible());

    // Once it is closed, the next one shows.
    notices.KeepOpen(false);
    dialogs::ShowTouchNotice(nullptr, U("세 번째"));
    EXPECT_EQ(notices.Messages(), (QStringList { U("첫 번째"), U("세 번째") }));
}
