#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

// A FUSE file system whose daemon never answers, as a GVFS daemon stuck on
// a server that is gone: every look into it waits until the daemon's end
// of the connection is closed.
class SilentFuseMount {
public:
    // type: as the mount table will show it, "fuse.<anything>"; one that a
    // listing of the drives does not ask (another test program may be
    // making one meanwhile).
    SilentFuseMount(const QString& folder, const char* type)
        : folder_(QFile::encodeName(folder))
    {
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = std::strerror(errno);
            return;
        }
        const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("kivora-test", folder_.constData(), type, MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            error_ = std::strerror(errno);
            Release();
            return;
        }
        mounted_ = true;
    }
    ~SilentFuseMount()
    {
        Release();
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    // Ends the connection: whatever waits on the mount fails at once.
    void Release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }

private:
    QByteArray folder_;
    int fd_ = -1;
    bool mounted_ = false;
    std::string error_;
};
