#pragma once
#include <Qt>

// What a key does on the main screen. The table is a pure function of the
// key, the modifiers and the screen mode, so the whole of it can be checked
// without a window.
namespace shell {

enum class MainCommand {
    None,
    MainMenu,
    ConfirmExit,
    ReturnToIdle, // put the background back, stop music or radio, idle screen
    PauseResume,
    PreviousTrack,
    NextTrack,
    VolumeOverlay,
    RepeatModeOverlay,
    FunctionMenu,
};

// key: a virtual-key code; screenMode: 0 idle, 1 video, 2 music, 3 photos, 4 radio.
MainCommand MainScreenCommand(int key, Qt::KeyboardModifiers shift, int screenMode);

const char* CommandName(MainCommand command);

} // namespace shell
