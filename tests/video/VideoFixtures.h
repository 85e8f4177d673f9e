#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Fixture makers for the video tests: short videos encoded by the ffmpeg
// tool, SAMI files in code page 949 or UTF-8, and a wait that keeps the
// event loop running.
namespace videofixtures {

// A test picture with a tone; mpeg4 video and MP2 sound in AVI. The same
// arguments give the same file, encoded once per run.
// picture: a lavfi source name ("testsrc", "color=c=blue").
QString MakeVideo(double seconds, int width = 160, int height = 120, int fps = 10,
                  const QString& picture = QStringLiteral("testsrc"));

// A two-line SAMI file: `text` from startMs to endMs, then a blank.
QByteArray SamiText(const QString& text, int startMs, int endMs);
QByteArray Cp949(const QByteArray& utf8);

bool WriteFile(const QString& path, const QByteArray& bytes);
bool CopyFile(const QString& from, const QString& to);

// Runs the event loop until `done` holds or timeoutMs passed; returns done().
bool WaitFor(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for ms milliseconds.
void Pump(int ms);

} // namespace videofixtures
