/*
 * Defines the engine's logging category, showing warnings and above by default.
 */
#include "audio/engine/AudioLog.h"

Q_LOGGING_CATEGORY(lcAudio, "kivora.audio", QtWarningMsg)
