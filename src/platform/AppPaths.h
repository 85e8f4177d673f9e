#pragma once
#include <QString>

// The program-wide paths, set once by the main screen at start-up.
extern QString AppFolder;    // the executable's folder, no trailing separator
extern QString UserFolder;   // AppFolder + "/USER": background picture, channel list
extern QString SettingsFile; // AppFolder + "/Kivora.ini"

// The executable's folder without a trailing separator ("" for a program in "/").
QString GetAppFolder();

// Sets AppFolder from the executable's folder and the other two from it.
void InitAppPaths();
// Sets all three from a given program folder (tests, tools).
void InitAppPaths(const QString& appFolder);

// The program's file version, "1.0.1.29".
QString FileVersionText();
