#include "settings/Settings.h"

#include "platform/AppPaths.h"
#include "text/CodePage.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TSettings Settings {};

const char* const DefaultNewsUrl = "https://www.yonhapnewstv.co.kr/browse/feed/";

template <int N>
QString TShortText<N>::Get() const
{
    const int length = Length > N ? N : Length;
    return text::FromCodePage949(Chars, length);
}

template <int N>
void TShortText<N>::Set(const QString& value)
{
    // Convert character by character only when the whole text is too long,
    // so that a cut never leaves half of a double-byte character behind.
    QByteArray bytes = text::ToCodePage949(value);
    if (bytes.size() > N) {
        QByteArray fitted;
        for (qsizetype i = 0; i < value.size();) {
            const qsizetype step = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
            const QByteArray one = text::ToCodePage949(value.mid(i, step));
            if (fitted.size() + one.size() > N)
                break;
            fitted += one;
            i += step;
        }
        bytes = fitted;
    }
    Length = static_cast<std::uint8_t>(bytes.size());
    std::memcpy(Chars, bytes.constData(), static_cast<size_t>(bytes.size()));
}

template struct TShortText<40>;
template struct TShortText<250>;

void SetDefaultSettings(TSettings& s)
{
    s.Language = 1;
    s.StartScreen = 1;
    s.FontName.Set(QString::fromUtf8("다음_Regular"));
    s.FontSize = 30;
    s.MenuColor = 0x000000;
    s.FontColor = 0xFFFFFF;
    s.Transparency = FlagOn;
    s.ShowAdditionalIcons = FlagOn;
    s.BackgroundImageMode = 1;
    s.VideoFolder.Set({});
    s.AudioFolder.Set({});
    s.PhotoFolder.Set({});
    s.StopScreenSaver = FlagOn;
    s.CheckVersionAtStart = FlagOn;
    s.VideoScreen = 1;
    s.ShowAlbumArt = FlagOn;
    s.AlbumArtMode = 1;
    s.Reflection = FlagOff;
    s.ShowFolderBackground = FlagOff;
    s.BackgroundImageFolder.Set({});
    s.AudioRepeatMode = 2;
    s.PhotoScreen = 1;
    s.PhotoInterval = 5;
    s.PhotoRepeatMode = 2;
    s.PhotoSlideEffect = FlagOn;
    s.OriginalSizePhoto = FlagOff;
    s.InfoScreen = 1;
    s.CityLabel.Set(QString::fromUtf8("서울"));
    s.CityName.Set(QStringLiteral("seoul"));
    s.NewsUrl.Set(QString::fromLatin1(DefaultNewsUrl));
    s.InfoReloadMinutes = 30;
    s.BackgroundImageFile.Set({});
}

void SetDefaultSettings() { SetDefaultSettings(Settings); }

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Returns false when close reports a failed write-back.
    bool Close()
    {
        if (fd_ < 0)
            return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

bool ReadRecord(TSettings& record, const QString& path)
{
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    TSettings loaded;
    auto* dst = reinterpret_cast<char*>(&loaded);
    size_t done = 0;
    while (done < sizeof loaded) {
        const ssize_t n = ::read(fd.Get(), dst + done, sizeof loaded - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    record = loaded;
    return true;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A save cut short by a crash or power loss leaves its temporary file behind.
constexpr const char* TempInfix = ".saving-";

void RemoveLeftoverSaves(const QString& path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1String(TempInfix);
    const QStringList leftovers = QDir(info.absolutePath()).entryList({ prefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers)
        QFile::remove(info.absolutePath() + QLatin1Char('/') + name);
}

// Read without umask()'s set-and-restore, which would race with other
// threads creating files.
mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask);
            }
        }
    }
    return 022;
}

QString Reason(const char* step)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

void LoadSettings(TSettings& record, const QString& path)
{
    if (ReadRecord(record, path))
        return;
    SetDefaultSettings(record);
    (void)WriteSettings(record, path);
}

void LoadSettings() { LoadSettings(Settings, SettingsFile); }

bool WriteSettings(const TSettings& record, const QString& path, QString* error)
{
    const auto fail = [&](const char* step) {
        if (error)
            *error = Reason(step);
        return false;
    };
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());

    // A file the user made read-only stays as it is.
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail("settings file is read-only");
    const mode_t mode = exists ? (old.st_mode & 07777) : 0666;

    RemoveLeftoverSaves(path);
    QByteArray temp = target + TempInfix + "XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.Valid())
        return fail("create");
    const auto discard = [&](const char* step) {
        const int saved = errno;
        fd.Close();
        ::unlink(temp.constData());
        errno = saved;
        return fail(step);
    };
    // mkstemp makes the file private; give it the mode a plain create would.
    (void)::fchmod(fd.Get(), exists ? mode : mode & ~CurrentUmask());
    if (!WriteAll(fd.Get(), reinterpret_cast<const char*>(&record), sizeof record))
        return discard("write");
    if (::fsync(fd.Get()) != 0)
        return discard("fsync");
    if (!fd.Close()) {
        ::unlink(temp.constData());
        return fail("close");
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int saved = errno;
        ::unlink(temp.constData());
        errno = saved;
        return fail("rename");
    }
    // The rename itself reaches the disk with the folder's entry.
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid())
        (void)::fsync(dir.Get());
    return true;
}

bool WriteSettings(QString* error) { return WriteSettings(Settings, SettingsFile, error); }
