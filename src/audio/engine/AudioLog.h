#pragma once
#include <QLoggingCategory>

// "kivora.audio": the engine, its inputs, outputs and the sound device layer.
// Warnings are on by default; QT_LOGGING_RULES="kivora.audio.debug=true"
// adds the debug lines.
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
