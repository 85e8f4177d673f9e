#pragma once
#include <QLoggingCategory>

// "kivora.shell": the main screen, its menus and its modes. Its debug lines
// (QT_LOGGING_RULES="kivora.shell.debug=true") follow what the user sees:
// the screen mode, the messages shown and the music's repeat mode.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
