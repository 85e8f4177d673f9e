/*
 * Tests the font window opened from the settings screen. A fixture helper opens it through
 * sbtnSelectFontClick and, once it shows, records the preselected family and size rows, the
 * preview label's family and pixel size, the window's scale and whether the family list has the
 * focus. It then runs the caller's action inside the window and saves the settings. The tests
 * cover the family list against the installed fonts and its order, preselection for stored fonts,
 * choosing versus cancelling as seen in FontSelected and the stored record, and keys passed first
 * to FormKeyDown and then to the focused control.
 */
#include "ConfigFixture.h"

#include "config/ConfigValues.h"
#include "config/FocusFrame.h"
#include "config/ScreenScale.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Copies the item texts of a list in row order.
QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// Recorded when the window first shows, before `choose` runs; the strings stay empty when a list
// has no current item.
struct Seen {
    QString family, size, previewFamily;
    int previewSize = 0;
    double previewScale = 0;
    bool focusInFamilies = false;
};

class FontWindow : public ConfigFixture {
protected:
    // Opens the font window from the settings screen's "..." button, notes
    // what it preselected, lets `choose` act in it, then saves the settings.
    Seen Open(const std::function<void()>& choose) { return Open(config_, fontWindow_, choose); }

private:
    Seen Open(TfrmConfig& config, TfrmSelectFont& window, const std::function<void()>& choose);
};

Seen FontWindow::Open(TfrmConfig& config, TfrmSelectFont& window, const std::function<void()>& choose)
{
    Seen seen;
    EXPECT_TRUE(Show([&] {
        // Queued before the click, so it runs from the event loop once the window is showing.
        QTimer::singleShot(0, &window, [&] {
            EXPECT_TRUE(window.isVisible());
            seen.family = window.sFontListBox1->currentItem() ? window.sFontListBox1->currentItem()->text() : QString();
            seen.size = window.ListBox1->currentItem() ? window.ListBox1->currentItem()->text() : QString();
            seen.previewFamily = window.lbSample->font().family();
            // Shown in pixels: the size's points at 96 per inch, enlarged with the window.
            seen.previewSize = window.lbSample->font().pixelSize();
            seen.previewScale = window.Scale();
            // Both tests are needed: hasFocus depends on the window being active, while
            // focusWidget still names the control that will get the focus.
            seen.focusInFamilies = window.sFontListBox1->hasFocus() || window.focusWidget() == window.sFontListBox1;
            choose();
        });
        config.sbtnSelectFontClick();
        // Saving follows the click, so the file holds whatever state the font window left behind.
        config.sbtnSaveClick();
    }));
    return seen;
}

TEST_F(FontWindow, ListsTheInstalledFamiliesSortedAndTheSizes)
{
    StartWith([](TSettings&) {});
    QStringList families;
    Open([&] {
        families = Rows(fontWindow_.sFontListBox1);
        // The size list starts 9, 10, 12, 14, 16 and has 46 entries.
        EXPECT_EQ(Rows(fontWindow_.ListBox1).join(' ').left(14), "9 10 12 14 16 ");
        EXPECT_EQ(fontWindow_.ListBox1->count(), 46);
        EXPECT_EQ(fontWindow_.lbSample->text(), QString::fromUtf8("나리온\nVersion 1.0\n2011"));
        fontWindow_.btnCancelClick();
    });
    ASSERT_FALSE(families.isEmpty());
    EXPECT_TRUE(families.contains("NanumGothic")) << families.join(", ").toStdString();
    // Every installed family that is not private must be listed.
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family)) {
            EXPECT_TRUE(families.contains(family)) << family.toStdString();
        }
    }
    // By name with case aside; capitals first between names equal but for case.
    for (int i = 1; i < families.size(); ++i) {
        const QString& a = families.at(i - 1);
        const QString& b = families.at(i);
        // The case-blind comparison decides the order, and only a tie falls back to QString's `<`,
        // so "Arial" comes before "arial".
        const int folded = a.compare(b, Qt::CaseInsensitive);
        EXPECT_TRUE(folded < 0 || (folded == 0 && a < b)) << a.toStdString() << " before " << b.toStdString();
    }
}

TEST_F(FontWindow, PreselectsTheStoredFontAndSize)
{
    struct Case {
        const char* name;
        const char* storedFont;
        int storedSize;
        const char* expectFamily; // nullptr: the first of the list
        const char* expectSize;
    };
    // A stored size of 25 is not in the list, so row "9" is preselected. A font that is missing,
    // or that matches an installed family only when case is ignored, falls back to the first row
    // while its listed size is kept.
    const Case cases[] = {
        { "installed font, listed size", "NanumGothic", 30, "NanumGothic", "30" },
        { "size not listed", "NanumMyeongjo", 25, "NanumMyeongjo", "9" },
        { "font not installed", "No Such Font", 98, nullptr, "98" },
        { "the default, a Windows name only substituted here", "다음_Regular", 30, nullptr, "30" },
        { "a name differing only in case", "nanumgothic", 12, nullptr, "12" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith([&](TSettings& s) {
            s.FontName.Set(QString::fromUtf8(c.storedFont));
            s.FontSize = c.storedSize;
        });
        QString first;
        const Seen seen = Open([&] {
            first = fontWindow_.sFontListBox1->item(0)->text();
            fontWindow_.btnCancelClick();
        });
        // With no expected family, the test compares against the first row, which was read inside
        // the window.
        EXPECT_EQ(seen.family, c.expectFamily ? QString::fromUtf8(c.expectFamily) : first);
        EXPECT_EQ(seen.size, c.expectSize);
        EXPECT_EQ(seen.previewFamily, seen.family);
        // The preview size is the points converted at 96/72 with integer division and then scaled,
        // so 30 points give 40 pixels before Scaled.
        EXPECT_EQ(seen.previewSize, config::Scaled(QString::fromLatin1(c.expectSize).toInt() * 96 / 72, seen.previewScale));
        EXPECT_TRUE(seen.focusInFamilies);
        // Cancelled: the fields and the file keep the stored font.
        EXPECT_EQ(FileRecord().FontName.Get(), QString::fromUtf8(c.storedFont));
        EXPECT_EQ(FileRecord().FontSize, c.storedSize);
    }
}

TEST_F(FontWindow, ChoosingSetsTheFieldsAndTheSaveStoresThem)
{
    // A stored size of 25 is not listed, so the window preselects "9", as checked below.
    StartWith([](TSettings& s) { s.FontSize = 25; });
    int previewAfterClick = 0;
    const Seen seen = Open([&] {
        const int myeongjo = Rows(fontWindow_.sFontListBox1).indexOf("NanumMyeongjo");
        ASSERT_GE(myeongjo, 0);
        fontWindow_.sFontListBox1->setCurrentRow(myeongjo);
        // The click handlers are called directly after each row change, as a click would, so the
        // preview updates.
        fontWindow_.sFontListBox1Click();
        EXPECT_EQ(fontWindow_.lbSample->font().family(), "NanumMyeongjo");
        fontWindow_.ListBox1->setCurrentRow(5); // "18"
        fontWindow_.ListBox1Click();
        previewAfterClick = fontWindow_.lbSample->font().pixelSize();
        fontWindow_.btnSelectClick();
    });
    EXPECT_EQ(seen.size, "9");
    // 18 * 96 / 72 gives 24 pixels before scaling.
    EXPECT_EQ(previewAfterClick, config::Scaled(24, seen.previewScale)) << "18 points are 24 pixels";
    EXPECT_TRUE(FontSelected);
    EXPECT_EQ(FileRecord().FontName.Get(), "NanumMyeongjo");
    EXPECT_EQ(FileRecord().FontSize, 18);
}

// Selecting without touching the size list stores the preselected 9 in place of the unlisted 25.
TEST_F(FontWindow, ASizeNotListedBecomesNineOnSelect)
{
    StartWith([](TSettings& s) { s.FontSize = 25; });
    Open([&] { fontWindow_.btnSelectClick(); });
    EXPECT_EQ(FileRecord().FontSize, 9);
}

// A key as the window gets it: its own handler first, then the control
// with the focus when the handler left it.
void Deliver(TfrmSelectFont& window, int virtualKey, Qt::Key qtKey)
{
    // FormKeyDown takes the key by reference, and setting it to 0 marks the key as handled.
    int key = virtualKey;
    window.FormKeyDown(key, Qt::NoModifier);
    // Only a key left unhandled, and only when a control has the focus, is sent on as a Qt key
    // event.
    if (key != 0 && window.focusWidget()) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(window.focusWidget(), &press);
    }
}

TEST_F(FontWindow, ArrowsMoveInTheListsAndBetweenThemEnterChoosesBackCancels)
{
    struct Step {
        int vk;
        Qt::Key qt;
    };
    // Each step pairs the virtual key code given to FormKeyDown with the Qt key sent to the
    // focused control.
    const Step down { 40, Qt::Key_Down }, up { 38, Qt::Key_Up }, left { 37, Qt::Key_Left }, right { 39, Qt::Key_Right },
        enter { 13, Qt::Key_Return }, back { 166, Qt::Key_Back };
    const struct {
        const char* name;
        std::vector<Step> keys;
        int familyRows, sizeRows; // moved from the preselected rows
        bool chosen;
    } cases[] = {
        { "down twice in the families, then a size up", { down, down, right, up, enter }, 2, -1, true },
        { "left of the families stays there", { left, down, enter }, 1, 0, true },
        { "to 취소 and Enter", { right, down, right, right, enter }, 0, 1, false },
        { "back from the size list", { right, down, back }, 0, 1, false },
        { "right of 취소 stays there", { right, right, right, right, left, enter }, 0, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith([](TSettings& s) {
            s.FontName.Set(QStringLiteral("NanumGothic"));
            s.FontSize = 30;
        });
        int family = -1, size = -1;
        QWidget* frameTarget = nullptr;
        Open([&] {
            family = fontWindow_.sFontListBox1->currentRow();
            size = fontWindow_.ListBox1->currentRow();
            for (const Step& s : c.keys) {
                // The frame target is read before each key while the window is still visible,
                // because the last key closes it.
                if (fontWindow_.isVisible())
                    frameTarget = fontWindow_.FocusFrameWidget()->Target();
                Deliver(fontWindow_, s.vk, s.qt);
            }
        });
        EXPECT_NE(frameTarget, nullptr) << "a frame shows the focused part";
        EXPECT_EQ(FontSelected, c.chosen);
        const QStringList families = Rows(fontWindow_.sFontListBox1);
        // Sizes are taken from config::FontSizeItems rather than from the window's list.
        const QStringList sizes = config::FontSizeItems();
        if (c.chosen) {
            // QStringList::value returns an empty string for an out-of-range index, so a wrong
            // offset fails the comparison instead of reading past the list.
            EXPECT_EQ(FontSelName, families.value(family + c.familyRows));
            EXPECT_EQ(FontSelSize, sizes.value(size + c.sizeRows));
        }
    }
}

} // namespace
