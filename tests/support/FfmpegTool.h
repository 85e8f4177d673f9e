#pragma once
#include <QStringList>

// Runs the ffmpeg command-line tool quietly with these arguments (after
// "-y"); true when it ended with status 0.
bool RunFfmpegTool(const QStringList& args);
