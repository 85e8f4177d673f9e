/*
 * Checks that ScaleFor turns a monitor size into one factor and that Scaled applies it to sizes,
 * rectangles and pixel counts. Both design windows must fit inside 90% of each monitor, keep their
 * proportions, and have the settings window reach that limit on one side. A full HD screen must
 * enlarge the settings window at least 1.6 times with every text at least 24 pixels high, and an
 * unknown monitor gives factor 1. The television fixture puts a 1920x1080 monitor in entry 1 of
 * MonitorTable for the window test and restores the saved entry afterwards.
 */
#include "ConfigFixture.h"

#include "config/ScreenScale.h"
#include "platform/Monitors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

namespace {

using config::ScaleFor;
using config::Scaled;

TEST(ScreenScale, BothWindowsFitNinetyPercentOfTheMonitorAndFillItOnOneSide)
{
    // The sizes mix wide, ultra-wide and 4:3 shapes, so the limit is reached by the height on some
    // monitors and by the width on others.
    const QSize monitors[] = { { 1920, 1080 }, { 3840, 2160 }, { 1280, 720 }, { 2560, 1080 }, { 1024, 768 }, { 800, 600 } };
    for (const QSize monitor : monitors) {
        SCOPED_TRACE(testing::Message() << monitor.width() << "x" << monitor.height());
        const double f = ScaleFor(monitor);
        // The limit is truncated, so 1080 * 0.9 gives 972, and the +1 below allows one pixel of
        // rounding in Scaled.
        const QSize limit(int(monitor.width() * 0.9), int(monitor.height() * 0.9));
        for (const QSize design : { config::SettingsDesignSize, config::FontWindowDesignSize }) {
            const QSize drawn = Scaled(design, f);
            EXPECT_LE(drawn.width(), limit.width() + 1);
            EXPECT_LE(drawn.height(), limit.height() + 1);
            // Proportions kept to a pixel.
            EXPECT_NEAR(double(drawn.width()) / drawn.height(), double(design.width()) / design.height(), 0.01);
        }
        // Only the settings window must touch the limit, and it must do so on at least one side;
        // otherwise a window drawn far too small would still pass the bound checks. On 1920x1080
        // this means a width within 1 of 1728 or a height within 1 of 972.
        const QSize settings = Scaled(config::SettingsDesignSize, f);
        EXPECT_TRUE(std::abs(settings.width() - limit.width()) <= 1 || std::abs(settings.height() - limit.height()) <= 1)
            << settings.width() << "x" << settings.height();
    }
}

TEST(ScreenScale, OnAFullHdTelevisionTheScreenIsLargeAndItsTextReadableFromASofa)
{
    const double f = ScaleFor({ 1920, 1080 });
    const QSize drawn = Scaled(config::SettingsDesignSize, f);
    // Both sides must grow at least 1.6 times the design size on full HD.
    EXPECT_GE(drawn.width(), 1.6 * config::SettingsDesignSize.width());
    EXPECT_GE(drawn.height(), 1.6 * config::SettingsDesignSize.height());
    // The smallest text size of the design, once scaled, must be at least 24 pixels.
    EXPECT_GE(Scaled(config::SmallestDesignTextPx, f), 24);
    // A 4K screen draws everything twice as large again.
    EXPECT_DOUBLE_EQ(ScaleFor({ 3840, 2160 }), 2 * f);
    // The focus frame stays at least 3 pixels wide: it does so at the full HD factor, and a factor
    // below 1 still yields exactly 3.
    EXPECT_GE(config::FocusFrameWidth(f), 3);
    EXPECT_EQ(config::FocusFrameWidth(0.5), 3);
}

TEST(ScreenScale, AnUnknownMonitorDrawsAtDesignSize)
{
    // Zero and negative dimensions both give exactly 1.0, so nothing is scaled.
    EXPECT_EQ(ScaleFor({ 0, 0 }), 1.0);
    EXPECT_EQ(ScaleFor({ -1, 1080 }), 1.0);
}

TEST(ScreenScale, NeighbouringRectanglesStayNeighbours)
{
    // Non-round factors are included because they are where scaling each edge on its own could
    // open a gap or an overlap.
    for (const double f : { 1.0, 1.7737, 2.5, 3.5474 }) {
        SCOPED_TRACE(f);
        for (int x = 0; x < 60; x += 7) {
            // The left rectangle covers columns x to x+12 and the right one starts at x+13. After
            // scaling they must still touch, so the shared edge has to land on the same pixel in
            // both.
            const QRect left = Scaled(QRect(x, 3, 13, 9), f);
            const QRect right = Scaled(QRect(x + 13, 3, 5, 9), f);
            EXPECT_EQ(left.right() + 1, right.left());
        }
    }
}

// Every control of the window that shows text, with the text's pixel size.
std::vector<std::pair<QString, int>> TextSizes(QWidget& window)
{
    std::vector<std::pair<QString, int>> sizes;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Hidden controls and child top-level windows are skipped, which is why the window test
        // switches to each tab in turn before collecting.
        if (!w->isVisibleTo(&window) || w->isWindow())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            text = edit->text().isEmpty() ? QStringLiteral("(edit)") : edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            text = combo->currentText();
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            text = bar->tabText(0);
        else if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QHeaderView*>(w))
            text = w->metaObject()->className();
        if (!text.isEmpty())
            sizes.emplace_back(text, QFontInfo(w->font()).pixelSize());
    }
    return sizes;
}

class ScreenOnTelevision : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        // The saved entry is written back in TearDown so that later tests see the original
        // monitor.
        saved_ = MonitorTable[1];
        MonitorTable[1] = { 1920, 1080, 1 };
    }
    void TearDown() override
    {
        MonitorTable[1] = saved_;
        ConfigFixture::TearDown();
    }
    TMonitor saved_ {};
};

TEST_F(ScreenOnTelevision, EveryTextOfBothWindowsIsAtLeast24PixelsHigh)
{
    StartWith([](TSettings&) {});
    QSize settingsSize, fontWindowSize;
    std::vector<std::pair<QString, int>> seen;
    ASSERT_TRUE(Show([&] {
        settingsSize = config_.size();
        for (int tab = 0; tab < config_.PageControl1->count(); ++tab) {
            config_.PageControl1->setCurrentIndex(tab);
            for (const auto& s : TextSizes(config_))
                seen.push_back(s);
        }
        // Queued before sbtnSelectFontClick, so it runs from the event loop while the font window
        // is showing. It collects that window's sizes and then sends it key 27. The settings
        // window gets the same key after the click returns.
        QTimer::singleShot(0, &fontWindow_, [&] {
            fontWindowSize = fontWindow_.size();
            for (const auto& s : TextSizes(fontWindow_))
                seen.push_back(s);
            fontWindow_.PressKey(27);
        });
        config_.sbtnSelectFontClick();
        config_.PressKey(27);
    }));
    EXPECT_GE(settingsSize.width(), 1.6 * 794);
    EXPECT_GE(settingsSize.height(), 1.6 * 548);
    // The height may not exceed 90% of 1080 plus one pixel of rounding.
    EXPECT_LE(settingsSize.height(), 1080 * 0.9 + 1);
    EXPECT_EQ(fontWindowSize, Scaled(config::FontWindowDesignSize, ScaleFor({ 1920, 1080 })));
    // More than 60 entries are needed, since the visible controls of all tabs and of the font
    // window are collected.
    EXPECT_GT(seen.size(), 60u) << "the texts of all five tabs and the font window";
    for (const auto& [text, px] : seen)
        EXPECT_GE(px, 24) << text.toStdString();
}

} // namespace
