/*
 * Defines the shell's logging category; it reports info and above by default.
 */
#include "shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "kivora.shell", QtInfoMsg)
