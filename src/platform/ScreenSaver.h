#pragma once

// Keeps the screen saver (and screen blanking) away for the rest of the run:
// an inhibit through the desktop's org.freedesktop.ScreenSaver service, held
// as long as the process lives, and where an X display is reachable, the X
// server's own saver switched off. Nothing is switched back on at exit, and
// nothing is written to the user's desktop settings. Returns whether either
// way took effect; a machine with neither is not an error.
bool SwitchScreenSaverOff();
