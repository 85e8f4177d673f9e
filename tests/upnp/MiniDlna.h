#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A real MiniDLNA serving a folder the test fills, on 127.0.0.1 at a free
// port, with its own configuration and database in a temporary folder.
class MiniDlna {
public:
    static constexpr const char* Udn = "uuid:4b69766f-7261-4d69-6e69-444c4e410001";

    MiniDlna();
    ~MiniDlna();

    // The folder it serves; fill it before Start.
    QString MediaDir() const { return dir_.path() + "/media"; }
    // Starts it in the foreground and waits until its first scan has ended.
    bool Start(const QString& friendlyName = QString::fromUtf8("거실 NAS"));
    void Stop();
    // Stops and continues the process: a server that accepts and never answers.
    void Freeze();
    void Thaw();

    int Port() const { return port_; }
    QString DescriptionUrl() const;
    // What it logged, for a failure's message.
    QString Log() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};
