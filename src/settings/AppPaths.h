#pragma once
#include <QString>

// The program-wide paths, set once by the main screen at start-up.
extern QString AppFolder;    // the executable's folder, no trailing separator
extern QString UserFolder;   // background picture, channel list
extern QString SettingsFile; // Kivora.ini

// The executable's folder without a trailing separator ("" for a program in "/").
QString GetAppFolder();

// True when the settings file and USER folder live beside the executable:
// its folder is writable, judged by its mode bits as the settings file's
// read-only check does (so it holds for root too), and it is not an
// installed program's folder (one with ../share/kivora beside it).
bool IsPortableFolder(const QString& appFolder);

// $XDG_CONFIG_HOME/kivora and $XDG_DATA_HOME/kivora, with the usual
// defaults under $HOME when a variable is unset, empty or not absolute.
QString ConfigFolder();
QString DataFolder();

// Sets AppFolder from the executable's folder and the other two from it.
void InitAppPaths();
// Sets all three from a given program folder (tests, tools). In a portable
// folder: <folder>/Kivora.ini and <folder>/USER; otherwise the XDG folders,
// which are made when missing.
void InitAppPaths(const QString& appFolder);

// The program's file version, "1.0.1.29".
QString FileVersionText();
