/*
 * Turns a key press on the main screen into one MainCommand and runs it. FormKeyDown sends keys to
 * KeyWhileConnecting while a radio channel connects; otherwise MainScreenCommand tries the fixed
 * key table, then mute, then the key's twin in the same table. CommandName gives a short text for
 * each command.
 */
#include "shell/KeyCommands.h"

#include "platform/VirtualKeys.h"
#include "shell/MainScreen.h"
#include "shell/ShellState.h"

namespace shell {
namespace {

// The fixed table: the result depends only on the key, the modifiers and the screen mode. None
// means the key has no command of its own, and MainScreenCommand then tries its twin. Example:
// Escape gives ConfirmExit in mode 0 (idle) and ReturnToIdle in every other mode.
MainCommand KeyboardCommand(int key, Qt::KeyboardModifiers shift, int screenMode)
{
    switch (key) {
    case vk::Return: return MainCommand::MainMenu;
    case vk::Escape: return screenMode == 0 ? MainCommand::ConfirmExit : MainCommand::ReturnToIdle;
    case vk::Space: case vk::MediaStop: return MainCommand::PauseResume;
    case vk::Left: case vk::MediaPrevTrack: return MainCommand::PreviousTrack;
    case vk::Right: case vk::MediaNextTrack: return MainCommand::NextTrack;
    case vk::Up: case vk::Down: case vk::VolumeDown: case vk::VolumeUp: return MainCommand::VolumeOverlay;
    // The top-row digit, the keypad digit and F3 act alike, and only music mode (2) gives them a
    // command.
    case '3': case vk::Numpad0 + 3: case vk::F3:
        return screenMode == 2 ? MainCommand::RepeatModeOverlay : MainCommand::None;
    case '5': case vk::Numpad0 + 5: case vk::F5: return MainCommand::FunctionMenu;
    case vk::F4: {
        // Alt alone: Shift or Ctrl with it is another shortcut. The keypad
        // flag says where a key sits, not what the user holds.
        const Qt::KeyboardModifiers held = shift & ~Qt::KeypadModifier;
        return held == Qt::AltModifier && screenMode == 0 ? MainCommand::ConfirmExit : MainCommand::None;
    }
    default: return MainCommand::None;
    }
}

} // namespace

MainCommand MainScreenCommand(int key, Qt::KeyboardModifiers shift, int screenMode)
{
    // The table comes first, so a key that has a meaning of its own is never remapped to its twin.
    if (const MainCommand command = KeyboardCommand(key, shift, screenMode); command != MainCommand::None)
        return command;
    // A remote's keys the table does not name act as their keyboard twins;
    // mute, which has none, shows the volume like the other volume keys.
    if (key == vk::VolumeMute)
        return MainCommand::VolumeOverlay;
    const int twin = KeyboardTwin(key);
    // A twin equal to the key means the key has none. The twin goes through the table only once,
    // with the same modifiers and mode; its own twin is never tried.
    return twin == key ? MainCommand::None : KeyboardCommand(twin, shift, screenMode);
}

const char* CommandName(MainCommand command)
{
    switch (command) {
    case MainCommand::None: return "none";
    case MainCommand::MainMenu: return "main menu";
    case MainCommand::ConfirmExit: return "exit question";
    case MainCommand::ReturnToIdle: return "return to idle";
    case MainCommand::PauseResume: return "pause/resume";
    case MainCommand::PreviousTrack: return "previous track";
    case MainCommand::NextTrack: return "next track";
    case MainCommand::VolumeOverlay: return "volume overlay";
    case MainCommand::RepeatModeOverlay: return "repeat-mode overlay";
    case MainCommand::FunctionMenu: return "function menu";
    }
    // Reached only by a value outside the named enumerators.
    return "?";
}

} // namespace shell

void TfrmKivora::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The key is never consumed: it stays as it came, whatever ran.
    if (radioConnecting_) {
        // No key reaches the command table until the connection has ended.
        KeyWhileConnecting(key, shift);
        return;
    }
    switch (shell::MainScreenCommand(key, shift, ScreenMode)) {
    case shell::MainCommand::None: break;
    case shell::MainCommand::MainMenu: MainMenu(); break;
    case shell::MainCommand::ConfirmExit: ConfirmExit(); break;
    // The background is reloaded before SetScreenMode(0), which stops the music or radio output.
    case shell::MainCommand::ReturnToIdle:
        LoadBackground();
        SetScreenMode(0);
        break;
    case shell::MainCommand::PauseResume: PauseOrResumeMusic(); break;
    case shell::MainCommand::PreviousTrack: PlayPreviousTrack(); break;
    case shell::MainCommand::NextTrack: PlayNextTrack(); break;
    case shell::MainCommand::VolumeOverlay: ShowVolumeOverlay(); break;
    case shell::MainCommand::RepeatModeOverlay: ShowRepeatModeOverlay(); break;
    case shell::MainCommand::FunctionMenu: FunctionMenu(); break;
    }
}
