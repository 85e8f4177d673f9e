/*
 * Tests the remote-control side of the settings screen. Plain tests cover Hangul letter joining,
 * the on-screen keyboard's keys and arrow movement, stepping through the colour palette and the
 * choice of focus-frame colour. The RemoteKeys fixture tests then drive the whole screen with key
 * presses alone: Up and Down walk each tab's focus stops down to Save and Cancel, Left and Right
 * change the focused value, Enter opens the on-screen entry or the folder browser, and Back and
 * Escape cancel. Modal dialogs opened along the way are worked from inside their own event loop
 * through WhenShown.
 */
#include "ConfigFixture.h"

#include "config/FocusFrame.h"
#include "config/HangulInput.h"
#include "config/OnScreenEntry.h"
#include "config/OnScreenKeyboard.h"
#include "config/RemoteStyle.h"
#include "platform/VirtualKeys.h"
#include "toolkit/Colors.h"
#include "toolkit/Shape.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

using config::KeySet;
using config::OnScreenKeyboard;

// Shorthand for QString::fromUtf8, since the Hangul literals here are UTF-8.
QString U(const char* text) { return QString::fromUtf8(text); }

// Presses the keys with the given captions, each found on the keyboard.
void Type(OnScreenKeyboard& keyboard, const QStringList& keys)
{
    // Select finds a key by its caption on the layout as it stands at that moment, so each caption
    // must be valid after the keys before it; a missing caption stops only this helper.
    for (const QString& key : keys) {
        ASSERT_TRUE(keyboard.Select(key)) << key.toStdString();
        keyboard.Press();
    }
}

// Makes one key per QChar; each jamo used here fits in a single QChar.
QStringList Letters(const char* utf8)
{
    QStringList keys;
    for (const QChar c : U(utf8))
        keys << QString(c);
    return keys;
}

TEST(HangulInput, LettersJoinIntoSyllablesAsOnAKoreanKeyboard)
{
    const struct {
        const char* before;
        const char* letters;
        const char* after;
    } cases[] = {
        { "", "ㅅㅓㅇㅜㄹ", "서울" },          // a closing consonant moves on to the next vowel
        { "", "ㄷㅏㄹㄱ", "닭" },              // a closing pair
        { "", "ㄷㅏㄹㄱㅏ", "달가" },          // the pair's second letter moves on
        { "", "ㅇㅗㅏ", "와" },                // a double vowel
        { "", "ㅇㅜㅓㄴ", "원" },
        { "", "ㅡㅣ", "ㅢ" },                  // vowels alone join too
        { "", "ㄱㅏㄸ", "가ㄸ" },              // ㄸ never closes a syllable
        { "", "ㅏㅏ", "ㅏㅏ" },
        { "a", "ㅏ", "aㅏ" },
        { "대", "ㅈㅓㄴ", "대전" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        QString text = U(c.before);
        // Each call gets the whole text so far and returns it with the letter added, so an earlier
        // syllable can be reshaped; for example, ㄷㅏㄹㄱ gives 닭, and a further ㅏ turns it into 달가.
        for (const QChar letter : U(c.letters))
            text = config::TypeHangulLetter(text, letter);
        EXPECT_EQ(text, U(c.after)) << text.toStdString();
    }
}

TEST(OnScreenKeyboard, KeysTypeEraseAndFinish)
{
    const struct {
        const char* name;
        KeySet set;
        const char* start;
        int maxLength;
        QStringList keys;
        const char* text; // what Text() holds at the end
        bool accepted;
    } cases[] = {
        { "a font size retyped", KeySet::Digits, "30", 4,
          { OnScreenKeyboard::Erase, OnScreenKeyboard::Erase, "2", "4", OnScreenKeyboard::Done }, "24", true },
        { "cancelled", KeySet::Digits, "30", 4, { OnScreenKeyboard::Erase, OnScreenKeyboard::Cancel }, "3", false },
        { "an address", KeySet::Latin, "", 250, Letters("http://127.0.0.1/a_b?x=1") << OnScreenKeyboard::Done,
          "http://127.0.0.1/a_b?x=1", true },
        { "capitals", KeySet::Latin, "", 40,
          { OnScreenKeyboard::Shift, "S", OnScreenKeyboard::Shift, "e", OnScreenKeyboard::Done }, "Se", true },
        { "a city in Hangul", KeySet::LatinAndHangul, "", 40, Letters("ㅂㅜㅅㅏㄴ") << OnScreenKeyboard::Done, "부산",
          true },
        { "Hangul after a space does not join the word before", KeySet::LatinAndHangul, "", 40,
          Letters("ㅈㅔㅈㅜ") << OnScreenKeyboard::Space << Letters("ㅅㅣ") << OnScreenKeyboard::Done, "제주 시", true },
        { "the old text is not joined into", KeySet::LatinAndHangul, "서울", 40,
          Letters("ㄱ") << OnScreenKeyboard::Done, "서울ㄱ", true },
        { "doubled letters with shift, once", KeySet::LatinAndHangul, "", 40,
          { OnScreenKeyboard::Shift, "ㄲ", "ㅗ", "ㅊ", OnScreenKeyboard::Done }, "꽃", true },
        { "Latin after Hangul", KeySet::LatinAndHangul, "", 40,
          { "ㅎ", "ㅏ", OnScreenKeyboard::Hangul, "a", OnScreenKeyboard::Done }, "하a", true },
        { "no longer than the field", KeySet::Latin, "abcd", 5, { "e", "f", OnScreenKeyboard::Done }, "abcde", true },
    };
    // Every key list ends with Done or Cancel, so each keyboard is finished. After Cancel, Text
    // still holds the edit ("3") and only Accepted says to drop it. The starting text is never
    // joined into, so ㄱ after 서울 stays a letter of its own. At the length limit of 5, "f" is
    // dropped without ending the entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnScreenKeyboard keyboard(c.set, U(c.start), c.maxLength);
        Type(keyboard, c.keys);
        EXPECT_TRUE(keyboard.Finished());
        EXPECT_EQ(keyboard.Accepted(), c.accepted);
        EXPECT_EQ(keyboard.Text(), U(c.text)) << keyboard.Text().toStdString();
    }
}

TEST(OnScreenKeyboard, ArrowsGoRoundAndKeepThePlaceAlongARow)
{
    // Move takes a row step, then a column step. The first row ends in 3, so left from 1 wraps to
    // 3 and down keeps the column. After the one-key row holding Cancel, the first row comes back
    // at its middle key.
    OnScreenKeyboard digits(KeySet::Digits, {}, 4);
    EXPECT_EQ(digits.CurrentKey(), "1");
    digits.Move(0, -1);
    EXPECT_EQ(digits.CurrentKey(), "3") << "left of the first key is the row's last";
    digits.Move(1, 0);
    EXPECT_EQ(digits.CurrentKey(), "6");
    digits.Move(3, 0);
    EXPECT_EQ(digits.CurrentKey(), OnScreenKeyboard::Cancel) << "the one-key row";
    digits.Move(1, 0);
    EXPECT_EQ(digits.CurrentKey(), "2") << "below the last row is the first, at its middle";

    // On the Latin layout, nine steps right from "q" reach "p", and four rows down from there is
    // Cancel at the right end of the function row, with "," above it.
    OnScreenKeyboard letters(KeySet::Latin, {}, 40);
    EXPECT_EQ(letters.CurrentKey(), "q") << "the first letter";
    letters.Move(0, 9);
    EXPECT_EQ(letters.CurrentKey(), "p");
    letters.Move(4, 0);
    EXPECT_EQ(letters.CurrentKey(), OnScreenKeyboard::Cancel) << "the right end of the function row";
    letters.Move(-1, 0);
    EXPECT_EQ(letters.CurrentKey(), ",");
}

TEST(RemoteStyle, ColourFieldsStepRoundTheNamedPalette)
{
    const auto& palette = config::ColorPalette();
    ASSERT_GE(palette.size(), 8u);
    // Stepping wraps both ways, and a colour outside the palette steps to its first entry going
    // forward and to its last going back.
    EXPECT_EQ(config::SteppedColor(palette[0].color, 1), palette[1].color);
    EXPECT_EQ(config::SteppedColor(palette[0].color, -1), palette.back().color);
    EXPECT_EQ(config::SteppedColor(palette.back().color, 1), palette[0].color);
    const QColor unnamed(0x12, 0x34, 0x56);
    EXPECT_EQ(config::SteppedColor(unnamed, 1), palette[0].color);
    EXPECT_EQ(config::SteppedColor(unnamed, -1), palette.back().color);
}

TEST(RemoteStyle, TheFocusFrameStandsOutFromTheWindow)
{
    // Black on white gives 21, and every frame chosen below must reach at least 3 against its
    // ground.
    EXPECT_NEAR(config::ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    const QColor lightGround(0xEF, 0xEF, 0xEF), darkGround(0x20, 0x20, 0x20);
    const struct {
        QColor menu, ground, frame;
    } cases[] = {
        { Qt::black, lightGround, Qt::black },                                 // the default menu colour
        { QColor(0x1E, 0x60, 0xC8), lightGround, QColor(0x1E, 0x60, 0xC8) },   // a strong colour is kept
        { QColor(0xF0, 0xF0, 0xE0), lightGround, Qt::black },                  // too pale to see
        { QColor(0x30, 0x30, 0x30), darkGround, Qt::white },
    };
    for (const auto& c : cases) {
        // A menu colour that stands out enough is kept as the frame; a pale one on a light ground
        // gives black, and a dark one on a dark ground gives white.
        const QColor frame = config::FocusFrameColor(c.menu, c.ground);
        EXPECT_EQ(frame, c.frame) << c.menu.name().toStdString();
        EXPECT_GE(config::ContrastRatio(frame, c.ground), 3.0);
    }
}

// The settings screen with the remote's keys only.
class RemoteKeys : public ConfigFixture {
protected:
    // The keys go to `form` one at a time, in order.
    void Press(toolkit::Form& form, std::initializer_list<int> keys)
    {
        for (const int key : keys)
            form.PressKey(key);
    }
    // Runs `keys` on `form` once it shows modally.
    void WhenShown(toolkit::Form& form, std::function<void()> keys)
    {
        // The modal loop blocks the PressKey that opened the form until the form closes, so the
        // form's keys must come from a timer that fires inside that loop. The timer polls every 5
        // ms until the form shows modally, then hands itself to deleteLater and runs `keys`. It is
        // parented to config_, so it is freed with the screen if the form never shows. `form` is
        // captured by reference and must outlive the timer.
        auto* poll = new QTimer(&config_);
        QObject::connect(poll, &QTimer::timeout, [&form, poll, keys] {
            if (!form.IsShowingModal())
                return;
            poll->deleteLater();
            keys();
        });
        poll->start(5);
    }
    // The control holding the remote's focus, as the screen reports it.
    QWidget* Focused() { return config_.FocusedStop(); }
};

TEST_F(RemoteKeys, UpAndDownGoThroughTheTabsControlsThenSaveAndCancel)
{
    StartWith([](TSettings& s) { s.AlbumArtMode = 3; });
    std::vector<std::vector<QWidget*>> visited(5);
    std::vector<std::vector<QWidget*>> expected(5);
    bool backAtTabBar = true;
    ASSERT_TRUE(Show([&] {
        EXPECT_EQ(Focused(), config_.PageControl1->tabBar()) << "the tab bar first";
        for (int tab = 0; tab < 5; ++tab) {
            EXPECT_EQ(config_.PageControl1->currentIndex(), tab);
            // The current tab's stop list is read before moving, as the expected order.
            expected[size_t(tab)] = config_.FocusStops();
            const int count = int(expected[size_t(tab)].size());
            for (int i = 0; i < count + 2; ++i) { // two more: the last stays
                config_.PressKey(vk::Down);
                // Only changes are recorded, so pressing Down at Cancel adds nothing and visited
                // must equal the stop list exactly.
                if (visited[size_t(tab)].empty() || visited[size_t(tab)].back() != Focused())
                    visited[size_t(tab)].push_back(Focused());
            }
            // Pressing Up once per stop returns from Cancel to the tab bar, which sits above the
            // first stop.
            for (int i = 0; i < count; ++i)
                config_.PressKey(vk::Up);
            // This check is folded over all five tabs and tested once Show returns.
            backAtTabBar = backAtTabBar && Focused() == config_.PageControl1->tabBar();
            // Right on the tab bar opens the next tab, with focus still on the bar.
            config_.PressKey(vk::Right);
        }
        config_.PressKey(vk::Right);
        EXPECT_EQ(config_.PageControl1->currentIndex(), 4) << "the last tab stays";
        config_.PressKey(vk::Escape);
    }));
    EXPECT_TRUE(backAtTabBar);
    for (int tab = 0; tab < 5; ++tab) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(visited[size_t(tab)], expected[size_t(tab)]);
        ASSERT_GE(expected[size_t(tab)].size(), 3u);
        // end()[-2] is the second-to-last stop, so every tab must end with Save, then Cancel.
        EXPECT_EQ(expected[size_t(tab)].end()[-2], config_.sbtnSave);
        EXPECT_EQ(expected[size_t(tab)].back(), config_.sbtnCancel);
    }
    EXPECT_EQ(std::count(expected[0].begin(), expected[0].end(), config_.cbLanguage), 0) << "disabled: not a stop";
    EXPECT_EQ(expected[0].front(), config_.cbStartScreen);
    EXPECT_EQ(expected[1], (std::vector<QWidget*> { config_.cbVideoScreen, config_.sbtnSave, config_.sbtnCancel }));
}

TEST_F(RemoteKeys, LeftAndRightChangeTheFocusedValueAndTheFrameFollows)
{
    // StartScreen 1 shows as the first of two items; the keys below end on the second item, which
    // is saved as 2, so stored values here are one-based.
    StartWith([](TSettings& s) {
        s.StartScreen = 1;
        s.MenuColor = 0x00123456; // not in the palette
        s.Transparency = FlagOn;
        s.PhotoRepeatMode = 2;
        s.PhotoInterval = 5;
    });
    struct Seen {
        int startScreen = -1;
        QColor menuColor;
        bool transparency = true;
        bool intervalEnabled = true;
        int interval = 0;
        bool intervalIsStop = true;
        QRect frame, target;
        bool frameShown = false;
        int frameWidth = 0;
        double frameContrast = 0;
    } seen;
    ASSERT_TRUE(Show([&] {
        Press(config_, { vk::Down, vk::Right, vk::Right, vk::Left, vk::Right });
        seen.startScreen = config_.cbStartScreen->currentIndex();
        // The frame is read while the start-screen combo still has the focus, so its geometry can
        // be matched against that control's.
        seen.frameShown = config_.FocusFrameWidget()->isVisible();
        seen.frame = config_.FocusFrameWidget()->geometry();
        seen.frameWidth = config_.FocusFrameWidget()->LineWidth();
        seen.frameContrast
            = config::ContrastRatio(config_.FocusFrameWidget()->Color(), config_.palette().color(QPalette::Window));
        // The combo's rectangle is mapped into the screen's own coordinates so it can be compared
        // with the frame's geometry.
        seen.target = QRect(config_.cbStartScreen->mapTo(&config_, QPoint()), config_.cbStartScreen->size());
        // To the menu colour: the start screen, font name, size, font button, menu colour.
        Press(config_, { vk::Down, vk::Down, vk::Down, vk::Down });
        EXPECT_EQ(Focused(), config_.sbtnSelectMenuColor);
        // The stored colour is not in the palette, so the first Right gives palette entry 0 and
        // the second gives entry 1.
        Press(config_, { vk::Right, vk::Right });
        seen.menuColor = config_.shpMenuColor->BrushColor();
        Press(config_, { vk::Down, vk::Down });
        EXPECT_EQ(Focused(), config_.ckbTransparency);
        // Left on a checked box clears it.
        Press(config_, { vk::Left });
        seen.transparency = config_.ckbTransparency->isChecked();
        // The photo tab: the slide show's mode to "no automatic show" disables the interval.
        Press(config_, { vk::Up, vk::Up, vk::Up, vk::Up, vk::Up, vk::Up, vk::Up });
        EXPECT_EQ(Focused(), config_.PageControl1->tabBar());
        // Three Rights from the tab bar open the fourth tab. The third Down reaches the interval,
        // two Rights raise it from 5 to 7, and Up goes to the mode combo above it.
        Press(config_, { vk::Right, vk::Right, vk::Right, vk::Down, vk::Down, vk::Down, vk::Right, vk::Right, vk::Up });
        seen.interval = config_.edNumSecond->value();
        // Two Lefts take the mode from stored 2 down to stored 1; the second press stays at the
        // first item, which disables the interval.
        Press(config_, { vk::Left, vk::Left });
        seen.intervalEnabled = config_.edNumSecond->isEnabled();
        const auto stops = config_.FocusStops();
        // A disabled control is left out of the stop list, so Down skips it.
        seen.intervalIsStop = std::find(stops.begin(), stops.end(), config_.edNumSecond) != stops.end();
        // Down to "저장", Enter.
        for (size_t i = 0; i < stops.size(); ++i)
            if (Focused() != config_.sbtnSave)
                config_.PressKey(vk::Down);
        // The loop above is bounded by the stop count, so a missing Save cannot keep it running.
        config_.PressKey(vk::Return);
    }));
    EXPECT_EQ(seen.startScreen, 1) << "right, right (stays at the last), left, right";
    EXPECT_TRUE(seen.frameShown);
    EXPECT_TRUE(seen.frame.contains(seen.target)) << "the frame surrounds the focused control";
    EXPECT_GE(seen.frameWidth, 3);
    EXPECT_GE(seen.frameContrast, 3.0) << "the frame stands out from the window";
    EXPECT_EQ(seen.menuColor, config::ColorPalette()[1].color);
    EXPECT_FALSE(seen.transparency);
    EXPECT_EQ(seen.interval, 7);
    EXPECT_FALSE(seen.intervalEnabled);
    EXPECT_FALSE(seen.intervalIsStop);
    ASSERT_TRUE(SettingsSaved);
    const TSettings s = FileRecord();
    EXPECT_EQ(s.StartScreen, 2);
    EXPECT_EQ(s.MenuColor, toolkit::ToColorRef(config::ColorPalette()[1].color));
    EXPECT_EQ(s.Transparency, FlagOff);
    EXPECT_EQ(s.PhotoRepeatMode, 1);
    // The interval is saved as 7 even though its control was disabled.
    EXPECT_EQ(s.PhotoInterval, 7);
}

TEST_F(RemoteKeys, EnterTypesOnScreenOpensTheFolderBrowserAndBackLeavesTheInnermostFirst)
{
    // An empty folder with a Hangul name, for the browser to pick.
    ASSERT_TRUE(QDir().mkpath(dir_.path() + U("/노래")));
    // FontSize 30 starts the entry at "30", which the two Erase presses clear.
    StartWith([](TSettings& s) { s.FontSize = 30; });
    QString browserTitle, entryTitle;
    bool entryClosedFirst = false, screenStillOpen = false;
    ASSERT_TRUE(Show([&] {
        // The font size: Down to it, Enter; on the digits, erase twice, type 2 and 4, done.
        Press(config_, { vk::Down, vk::Down, vk::Down });
        EXPECT_EQ(Focused(), config_.edFontSize);
        // The entry's keys are queued before Return opens it, since Return does not come back
        // until the entry closes.
        WhenShown(*config_.Entry(), [&] {
            entryTitle = config_.Entry()->windowTitle();
            Press(*config_.Entry(), { vk::Down, vk::Down, vk::Down, vk::Return, vk::Return, // 지우기 x2
                                      vk::Up, vk::Up, vk::Up, vk::Right, vk::Return,        // 2
                                      vk::Down, vk::Left, vk::Return,                       // 4
                                      vk::Down, vk::Down, vk::Right, vk::Right, vk::Return }); // 완료
        });
        config_.PressKey(vk::Return);
        // The city label, left with Back: the entry closes, the screen stays.
        Press(config_, { vk::Up, vk::Up, vk::Up, vk::Right, vk::Right, vk::Right, vk::Right });
        Press(config_, { vk::Down, vk::Down });
        EXPECT_EQ(Focused(), config_.edCitynameLabel);
        WhenShown(*config_.Entry(), [&] {
            // Return types one key into the city label, and Back then closes the entry without
            // keeping it.
            Press(*config_.Entry(), { vk::Return, vk::BrowserBack });
        });
        config_.PressKey(vk::Return);
        // These are read once Return has come back, after the entry's loop has ended, and only the
        // entry should have closed.
        entryClosedFirst = !config_.Entry()->isVisible();
        screenStillOpen = config_.isVisible();
        // The music folder on the touch browser.
        Press(config_, { vk::Up, vk::Up, vk::Left, vk::Left, vk::Left, vk::Left, vk::Down });
        while (Focused() != config_.sbtnSelectAudioFolder && Focused() != config_.sbtnSave)
            config_.PressKey(vk::Down);
        // The fixture is told beforehand which entry the browser should choose and where to store
        // its title, since Return blocks while the browser is open.
        AnswerBrowser(dir_.path(), U("[ 노래 ]"), &browserTitle);
        config_.PressKey(vk::Return);
        while (Focused() != config_.sbtnSave)
            config_.PressKey(vk::Down);
        config_.PressKey(vk::Return);
    }));
    EXPECT_EQ(entryTitle, U("글꼴 크기"));
    EXPECT_TRUE(entryClosedFirst);
    EXPECT_TRUE(screenStillOpen);
    EXPECT_EQ(browserTitle, U("음악 폴더를 선택하세요"));
    ASSERT_TRUE(SettingsSaved);
    const TSettings s = FileRecord();
    EXPECT_EQ(s.FontSize, 24);
    EXPECT_EQ(s.CityLabel.Get(), U("서울")) << "the entry left with Back changed nothing";
    // The chosen folder is saved with a trailing slash.
    EXPECT_EQ(s.AudioFolder.Get(), dir_.path() + U("/노래/"));
}

TEST_F(RemoteKeys, BackActsAsCancel)
{
    StartWith([](TSettings&) {});
    // The record's bytes are taken before the screen opens, so a discarded change must leave
    // identical bytes.
    const QByteArray before = FileBytes();
    ASSERT_TRUE(Show([&] {
        // Down and Right change the start screen just before Back leaves.
        Press(config_, { vk::Down, vk::Right });
        config_.PressKey(vk::BrowserBack);
    }));
    EXPECT_FALSE(SettingsSaved);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(RemoteKeys, TheHomeNetworkSwitchIsReachedByKeysAndKeptOnlyWhenSaved)
{
    struct Case {
        const char* how;
        int leaveKey; // 0: down to "저장" and Enter
        bool kept;
    };
    const Case cases[] = { { "저장", 0, true }, { "Escape", vk::Escape, false }, { "Back", vk::BrowserBack, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each round starts with no home-network file, whether the remove succeeds or the file was
        // never there, and with the current value reset, so no round sees another round's result.
        ASSERT_TRUE(QFile::remove(UserFolder + QLatin1Char('/') + QLatin1String(config::HomeNetworkFileName))
                    || !QFile::exists(UserFolder + QLatin1Char('/') + QLatin1String(config::HomeNetworkFileName)));
        config::SetCurrentHomeNetwork({});
        StartWith([](TSettings&) {});
        const QByteArray before = FileBytes();
        std::vector<bool> heard;
        QObject listener;
        QObject::connect(config::HomeNetworkEvents(), &config::HomeNetworkNotifier::Changed, &listener,
                         [&](const config::HomeNetwork& now) { heard.push_back(now.discoverServers); });
        bool reached = false;
        bool checkedOnScreen = false;
        ASSERT_TRUE(Show([&] {
            // At most 30 Downs are pressed, so a switch that is not a stop fails the check below
            // instead of hanging.
            for (int i = 0; i < 30 && Focused() != config_.ckbDiscoverServers; ++i)
                config_.PressKey(vk::Down);
            reached = Focused() == config_.ckbDiscoverServers;
            config_.PressKey(vk::Right);
            checkedOnScreen = config_.ckbDiscoverServers->isChecked();
            if (c.leaveKey) {
                config_.PressKey(c.leaveKey);
                return;
            }
            // Save lies within five stops below the switch.
            for (int i = 0; i < 5 && Focused() != config_.sbtnSave; ++i)
                config_.PressKey(vk::Down);
            config_.PressKey(vk::Return);
        }));
        EXPECT_TRUE(reached);
        EXPECT_TRUE(checkedOnScreen) << "off by default, Right turns it on";
        EXPECT_EQ(SettingsSaved, c.kept);
        EXPECT_EQ(config::ReadHomeNetwork(UserFolder).discoverServers, c.kept);
        EXPECT_EQ(config::CurrentHomeNetwork().discoverServers, c.kept);
        // Changed is heard once, and only on Save; leaving by Escape or Back tells no listener.
        EXPECT_EQ(heard, c.kept ? std::vector<bool> { true } : std::vector<bool> {});
        EXPECT_EQ(FileBytes(), before) << "the settings record has no place for it";
        // This starts as the wrong answer, so a second Show that never runs its body still fails.
        bool shownNextTime = !c.kept;
        ASSERT_TRUE(Show([&] {
            shownNextTime = config_.ckbDiscoverServers->isChecked();
            config_.PressKey(vk::Escape);
        }));
        EXPECT_EQ(shownNextTime, c.kept);
    }
}

} // namespace
