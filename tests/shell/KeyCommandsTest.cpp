/*
 * Checks how key presses on the main screen turn into commands. The table test calls
 * shell::MainScreenCommand with a code, a modifier set and a mode from 0 to 4, and compares the
 * result with that row's command for the mode. The twin test sends Qt media keys through
 * VirtualKeyCode and requires each to reach what its keyboard key reaches. The fixture tests send
 * real QKeyEvents to the screen and use the ShellFixture script to answer or count the dialogs
 * that follow, then check ScreenMode, playback and the visible widgets.
 */
#include "ShellFixture.h"
#include "SilentWave.h"

#include "audio/engine/DXAudioOut.h"
#include "audio/engine/WaveIn.h"
#include "platform/VirtualKeys.h"
#include "shell/KeyCommands.h"
#include "shell/ShellState.h"

#include <QCoreApplication>
#include <QKeyEvent>


using shell::MainCommand;

namespace {

// Aliases used in the table's modifier column and as Press's default modifier argument.
constexpr Qt::KeyboardModifiers NoMods = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;

// One table row: a code in the form MainScreenCommand takes, the exact modifier set, and the
// expected command at each mode index.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers shift;
    // The command in modes 0 (idle), 1 (video), 2 (music), 3 (photos), 4 (radio).
    MainCommand inMode[5];
};

TEST(MainScreenKeys, TheKeyTableInEveryMode)
{
    using enum MainCommand;
    // The 115 rows show that modifiers are matched exactly: Alt alone gives ConfirmExit only in
    // mode 0, while Alt with Shift, Alt with Control, Shift alone or no modifier give None in
    // every mode. The 51, 99 and 114 rows act only in mode 2, and the 27 and 166 rows differ
    // between mode 0 and all other modes.
    const KeyCase cases[] = {
        { 13, NoMods, { MainMenu, MainMenu, MainMenu, MainMenu, MainMenu } },
        { 27, NoMods, { ConfirmExit, ReturnToIdle, ReturnToIdle, ReturnToIdle, ReturnToIdle } },
        { 32, NoMods, { PauseResume, PauseResume, PauseResume, PauseResume, PauseResume } },
        { 178, NoMods, { PauseResume, PauseResume, PauseResume, PauseResume, PauseResume } },
        { 37, NoMods, { PreviousTrack, PreviousTrack, PreviousTrack, PreviousTrack, PreviousTrack } },
        { 177, NoMods, { PreviousTrack, PreviousTrack, PreviousTrack, PreviousTrack, PreviousTrack } },
        { 39, NoMods, { NextTrack, NextTrack, NextTrack, NextTrack, NextTrack } },
        { 176, NoMods, { NextTrack, NextTrack, NextTrack, NextTrack, NextTrack } },
        { 38, NoMods, { VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay } },
        { 40, NoMods, { VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay } },
        { 174, NoMods, { VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay } },
        { 175, NoMods, { VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay } },
        { 51, NoMods, { None, None, RepeatModeOverlay, None, None } },
        { 99, NoMods, { None, None, RepeatModeOverlay, None, None } },
        { 114, NoMods, { None, None, RepeatModeOverlay, None, None } },
        { 53, NoMods, { FunctionMenu, FunctionMenu, FunctionMenu, FunctionMenu, FunctionMenu } },
        { 101, NoMods, { FunctionMenu, FunctionMenu, FunctionMenu, FunctionMenu, FunctionMenu } },
        { 116, NoMods, { FunctionMenu, FunctionMenu, FunctionMenu, FunctionMenu, FunctionMenu } },
        { 115, Alt, { ConfirmExit, None, None, None, None } },
        { 115, Alt | Qt::ShiftModifier, { None, None, None, None, None } },
        { 115, Alt | Qt::ControlModifier, { None, None, None, None, None } },
        { 115, NoMods, { None, None, None, None, None } },
        { 115, Qt::ShiftModifier, { None, None, None, None, None } },
        // Remote keys the documented table leaves out act as their twins.
        { 179, NoMods, { PauseResume, PauseResume, PauseResume, PauseResume, PauseResume } },
        { 166, NoMods, { ConfirmExit, ReturnToIdle, ReturnToIdle, ReturnToIdle, ReturnToIdle } },
        { 173, NoMods, { VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay, VolumeOverlay } },
        // Keys of no command.
        { 52, NoMods, { None, None, None, None, None } },
        { 65, NoMods, { None, None, None, None, None } },
        { 112, NoMods, { None, None, None, None, None } },
        { 0, NoMods, { None, None, None, None, None } },
    };
    // Every code is checked in all five modes, so a row that is right in one mode but wrong in
    // another still fails.
    for (const KeyCase& c : cases) {
        // The mode runs 0 to 4 inclusive to match the five slots of inMode; on failure the message
        // names the command actually returned, through CommandName.
        for (int mode = 0; mode <= 4; ++mode)
            EXPECT_EQ(shell::MainScreenCommand(c.key, c.shift, mode), c.inMode[mode])
                << "key " << c.key << " shift " << c.shift.toInt() << " mode " << mode << ": got "
                << shell::CommandName(shell::MainScreenCommand(c.key, c.shift, mode));
    }
}

// What a remote sends reaches what its keyboard twin reaches, through Qt's
// own key codes, in every mode.
TEST(MainScreenKeys, MediaKeysReachTheCommandsOfTheirKeyboardTwins)
{
    // Play, Pause, Stop and the toggle all share one twin, and Mute is paired with the same twin
    // as VolumeUp.
    const std::pair<Qt::Key, Qt::Key> twins[] = {
        { Qt::Key_MediaTogglePlayPause, Qt::Key_Space }, { Qt::Key_MediaPlay, Qt::Key_Space },
        { Qt::Key_MediaPause, Qt::Key_Space }, { Qt::Key_MediaStop, Qt::Key_Space },
        { Qt::Key_MediaNext, Qt::Key_Right }, { Qt::Key_MediaPrevious, Qt::Key_Left },
        { Qt::Key_VolumeUp, Qt::Key_Up }, { Qt::Key_VolumeDown, Qt::Key_Down },
        { Qt::Key_VolumeMute, Qt::Key_Up }, { Qt::Key_Back, Qt::Key_Escape },
    };
    for (const auto& [media, keyboard] : twins) {
        for (int mode = 0; mode <= 4; ++mode) {
            const MainCommand got = shell::MainScreenCommand(VirtualKeyCode(media), NoMods, mode);
            // Needed beside the equality check: if both the media key and its twin mapped to
            // nothing, both would give None and still compare equal.
            EXPECT_NE(got, MainCommand::None) << "Qt key " << std::hex << media;
            EXPECT_EQ(got, shell::MainScreenCommand(VirtualKeyCode(keyboard), NoMods, mode))
                << "Qt key " << std::hex << media << " mode " << mode;
        }
    }
}

// Adds a way to deliver keys to a widget and a silent sound file for playback.
class KeysOnScreen : public ShellFixture {
protected:
    // Delivers a key as the keyboard would, through the window's own event path.
    static void Press(QWidget& w, Qt::Key key, Qt::KeyboardModifiers shift = NoMods)
    {
        // Built with no text, so only the key code and modifiers reach the screen; the keypad test
        // builds its own event to add text and the keypad modifier.
        QKeyEvent press(QEvent::KeyPress, key, shift);
        // Delivered synchronously, so any dialog the key opens has been shown and answered by the
        // time sendEvent returns.
        QCoreApplication::sendEvent(&w, &press);
    }

    QString WriteSilentWave(int seconds)
    {
        // One fixed name under the fixture's dir_, so a second call in the same test overwrites
        // the first file.
        const QString path = dir_.path() + "/quiet.wav";
        // A failed write is reported but does not stop the test; the later Playing assertion would
        // then fail instead.
        EXPECT_TRUE(::WriteSilentWave(path, seconds));
        return path;
    }
};

TEST_F(KeysOnScreen, EscapeAsksInIdleAndReturnsToIdleElsewhere)
{
    auto screen = Create();
    auto script = Script();
    QString asked;
    // With nothing playing, Escape opens the exit question; answering option 2 declines, and the
    // title is captured while the question is open.
    EXPECT_EQ(script.Run({ Answer(2, [&] { asked = TwoOps.Title; }) }, [&] { Press(*screen, Qt::Key_Escape); }), 1);
    EXPECT_EQ(asked, QString::fromUtf8("나리온을 닫을까요?"));
    EXPECT_TRUE(screen->isVisible());

    // Music playing: Escape stops it and shows the idle screen, no question.
    screen->WaveIn1->SetFileName(WriteSilentWave(5));
    screen->DXAudioOut1->SetInput(screen->WaveIn1.get());
    // Playback starts before the mode is set, and Playing is asserted so the later false check
    // shows that Escape stopped it.
    screen->DXAudioOut1->Run();
    screen->SetScreenMode(2);
    ASSERT_TRUE(screen->DXAudioOut1->Playing);
    // An empty expected list and a result of 0 mean no dialog opened; Unexpected then shows none
    // opened outside the script either.
    EXPECT_EQ(script.Run({}, [&] { Press(*screen, Qt::Key_Escape); }), 0);
    EXPECT_TRUE(script.Unexpected().empty());
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_FALSE(screen->DXAudioOut1->Playing);
    // The logo showing again confirms the idle screen is back, not just the mode value.
    EXPECT_TRUE(screen->LogoImg->isVisible());

    // The remote's Back key is Escape: in radio mode it returns to idle too.
    screen->SetScreenMode(4);
    // Back is answered with no dialog in radio mode, the same way Escape is in music mode.
    EXPECT_EQ(script.Run({}, [&] { Press(*screen, Qt::Key_Back); }), 0);
    EXPECT_EQ(ScreenMode, 0);
    EXPECT_TRUE(script.Unexpected().empty());
}

TEST_F(KeysOnScreen, FunctionMenuInEveryModeAndAltF4OnlyAloneInIdle)
{
    auto screen = Create();
    auto script = Script();
    const Qt::Key functionKeys[] = { Qt::Key_5, Qt::Key_F5 };
    // Modes 0, 2 and 4 sample idle, music and radio; ScreenMode is written directly, so nothing
    // else about the screen changes between rounds.
    for (int mode : { 0, 2, 4 }) {
        for (const Qt::Key key : functionKeys) {
            ScreenMode = mode;
            QString title;
            // MenuCancelled closes the menu after the title is read, so the same script can be run
            // again on the next round.
            EXPECT_EQ(script.Run({ MenuCancelled([&] { title = MultiOps.Title; }) }, [&] { Press(*screen, key); }), 1)
                << "mode " << mode;
            EXPECT_EQ(title, QString::fromUtf8("원하는 기능을 선택하세요"));
            // The function menu is shown over the current mode without changing it.
            EXPECT_EQ(ScreenMode, mode) << "the mode goes on under the menu";
        }
    }
    // The keypad's 5 as well.
    ScreenMode = 0;
    EXPECT_EQ(script.Run({ MenuCancelled() }, [&] {
        // The keypad 5 carries the keypad modifier and text, yet still has to open the function
        // menu.
        QKeyEvent pad5(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
        QCoreApplication::sendEvent(screen.get(), &pad5);
    }), 1);

    // Alt+F4: the question in idle mode with Alt alone, nothing otherwise.
    EXPECT_EQ(script.Run({ Answer(2) }, [&] { Press(*screen, Qt::Key_F4, Alt); }), 1);
    // Alt with Shift opens nothing, matching the table row for that modifier pair.
    EXPECT_EQ(script.Run({}, [&] { Press(*screen, Qt::Key_F4, Alt | Qt::ShiftModifier); }), 0);
    ScreenMode = 2;
    // In music mode Alt alone opens nothing either, so only mode 0 with Alt alone asks.
    EXPECT_EQ(script.Run({}, [&] { Press(*screen, Qt::Key_F4, Alt); }), 0);
    EXPECT_TRUE(script.Unexpected().empty());
}

TEST_F(KeysOnScreen, TheHandlerNeverConsumesAKey)
{
    auto screen = Create();
    auto script = Script();
    // Codes with a command, including ones that open dialogs, and codes without one.
    for (const int key : { 13, 27, 53, 116, 32, 39, 51, 65 }) {
        int passed = key;
        // FormKeyDown takes the code by reference; the script's result is ignored and only the
        // value left in passed is checked.
        script.Run({}, [&] { screen->FormKeyDown(passed, NoMods); });
        EXPECT_EQ(passed, key);
    }
}

} // namespace
