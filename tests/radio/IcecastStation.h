#pragma once
// A real Icecast server on 127.0.0.1 for the radio tests and the bench,
// configured here in a folder of its own and fed by the ffmpeg tool:
// /live bursts 64 KB on connect as Icecast does by default, /noburst sends
// in real time from the start. Both carry a 128 kbit/s stereo MP3 tone,
// and titles in UTF-8.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class IcecastStation {
public:
    IcecastStation();
    ~IcecastStation();
    IcecastStation(const IcecastStation&) = delete;
    IcecastStation& operator=(const IcecastStation&) = delete;

    // Starts the server (again, on the same port after Stop) and feeds both
    // mounts; true once both answer a listener. Why not, in Error().
    bool Start();
    // Ends the feeds and the server, as a station that goes off the air.
    void Stop();
    // Sets the title listeners get in the stream, through the admin page.
    bool SetTitle(const QString& mount, const QString& title);

    QString Url(const QString& path) const;
    QString Error() const { return error_; }

private:
    bool WriteConfig();
    bool Answers(const QString& mount) const;
    QByteArray Ask(const QByteArray& request) const;

    QTemporaryDir dir_;
    quint16 port_ = 0;
    std::unique_ptr<QProcess> server_;
    std::vector<std::unique_ptr<QProcess>> feeds_;
    QString error_;
};
