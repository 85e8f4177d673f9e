#pragma once
#include <Qt>

class QKeyEvent;

// The key handlers of the screens work with the virtual-key codes that
// keyboards and remote-control receivers are documented with: 13 Enter,
// 27 Escape, 32 Space, 37-40 arrows, '0'-'9' and 'A'-'Z' as their ASCII
// codes, 96-105 the numeric pad's digits, 112-123 F1-F12 and 173-179 the
// multimedia keys, 166 the remote's Back key. Keys without a code give 0.
namespace vk {

constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Prior = 33; // Page Up
constexpr int Next = 34;  // Page Down
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int Numpad0 = 96;
constexpr int Multiply = 106;
constexpr int Add = 107;
constexpr int Subtract = 109;
constexpr int Decimal = 110;
constexpr int Divide = 111;
constexpr int F1 = 112;
constexpr int F3 = 114;
constexpr int F4 = 115;
constexpr int F5 = 116;
constexpr int BrowserBack = 166;
constexpr int VolumeMute = 173;
constexpr int VolumeDown = 174;
constexpr int VolumeUp = 175;
constexpr int MediaNextTrack = 176;
constexpr int MediaPrevTrack = 177;
constexpr int MediaStop = 178;
constexpr int MediaPlayPause = 179;

} // namespace vk

// The code of a Qt key; keypad tells a numeric-pad key from its twin on
// the main keyboard (Qt marks it with Qt::KeypadModifier).
int VirtualKeyCode(int qtKey, bool keypad = false);
int VirtualKeyCode(const QKeyEvent& event);

// The keyboard key a remote control's key stands for: next and previous
// track are the right and left arrows, play/pause and stop are Space, the
// volume keys are the up and down arrows, Back is Escape. Every other key,
// mute included (it has no twin), gives itself. Screens that serve remote
// controls look a key up here when their own table does not know it.
int KeyboardTwin(int virtualKey);
