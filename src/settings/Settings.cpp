#include "settings/Settings.h"

#include "base/FileNames.h"
#include "base/UserFile.h"
#include "settings/AppPaths.h"
#include "text/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSettings, "kivora.settings", QtWarningMsg)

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

template <int N>
bool TShortText<N>::Holds(const QString& value)
{
    const QByteArray bytes = text::ToCodePage949(value);
    return bytes.size() <= N && text::FromCodePage949(bytes) == value;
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

enum class ReadResult { Read, Failed, NotAFile };

ReadResult ReadRecord(TSettings& record, const QString& path)
{
    // Opening a FIFO would wait for a writer for ever, and opening a device
    // may do something; only a plain file is opened at all.
    base::FileRefusal why = base::FileRefusal::None;
    const base::OpenedFile file = base::OpenUserFile(path, why);
    if (why == base::FileRefusal::NotAFile || why == base::FileRefusal::Folder)
        return ReadResult::NotAFile;
    if (!file.IsOpen())
        return ReadResult::Failed;
    TSettings loaded;
    auto* dst = reinterpret_cast<char*>(&loaded);
    size_t done = 0;
    while (done < sizeof loaded) {
        const ssize_t n = ::read(file.Fd(), dst + done, sizeof loaded - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ReadResult::Failed;
        done += static_cast<size_t>(n);
    }
    record = loaded;
    return ReadResult::Read;
}

// Where a save writes: the file itself, or, when the settings path is a
// symbolic link (a settings file kept in a synced folder, say), the file at
// the end of its links, so that the link stays a link. Empty when the links
// go round in a circle or further than the system follows them.
QByteArray SaveTarget(const QByteArray& path)
{
    QByteArray current = path;
    for (int hop = 0; hop <= 40; ++hop) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), target.data(), std::size_t(target.size()));
        if (n < 0)
            return current; // not a link (or nothing there yet)
        target.truncate(qsizetype(n));
        if (!target.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray() : current.left(slash + 1));
        }
        current = target;
    }
    return {};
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

// Every save writes a temporary file of its own, named after the process
// and numbered within it, so saves running at the same time never touch
// each other's files. A save cut short by a crash or power loss leaves its
// file behind; a later save removes the files of processes that are gone.
constexpr const char* TempInfix = ".saving-";
std::atomic<unsigned> saveCounter { 0 };

bool ProcessAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

void RemoveLeftoverSaves(const QString& path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1String(TempInfix);
    const QStringList leftovers = QDir(info.absolutePath()).entryList({ prefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers) {
        bool numeric = false;
        const pid_t owner = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toInt(&numeric);
        if (numeric && ProcessAlive(owner))
            continue;
        QFile::remove(info.absolutePath() + QLatin1Char('/') + name);
    }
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

// Set when the settings path holds no plain file; the notice is given once.
std::atomic<bool> inMemoryOnly { false };
std::atomic<bool> noticeGiven { false };

} // namespace

SettingsSource LoadSettings(TSettings& record, const QString& path)
{
    switch (ReadRecord(record, path)) {
    case ReadResult::Read:
        return SettingsSource::File;
    case ReadResult::NotAFile:
        SetDefaultSettings(record);
        return SettingsSource::NotAFile;
    case ReadResult::Failed:
        break;
    }
    SetDefaultSettings(record);
    (void)WriteSettings(record, path);
    return SettingsSource::Defaults;
}

void LoadSettings()
{
    const bool notAFile = LoadSettings(Settings, SettingsFile) == SettingsSource::NotAFile;
    inMemoryOnly = notAFile;
    noticeGiven = false;
    if (notAFile)
        qCWarning(lcSettings) << SettingsFile << "is not a plain file; the settings are kept in memory only";
}

QString TakeSettingsNotice()
{
    if (!inMemoryOnly || noticeGiven.exchange(true))
        return {};
    return QString::fromUtf8("Kivora.ini가 일반 파일이 아니어서 설정을 저장할 수 없습니다!");
}

bool SettingsInMemoryOnly() { return inMemoryOnly; }

bool ReplaceWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto refuse = [&](const char* why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    const auto fail = [&](const char* step) {
        if (error)
            *error = Reason(step);
        return false;
    };
    const QByteArray target = SaveTarget(base::NativeName(QFileInfo(path).absoluteFilePath()));
    if (target.isEmpty())
        return refuse("settings path is a circle of links");
    const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
    const QString targetPath = base::NameFromNative(target);

    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    // A FIFO, socket, device or folder there is not ours to replace.
    if (exists && !S_ISREG(old.st_mode))
        return refuse("settings path is not a plain file");
    // A file the user made read-only stays as it is, also for root, whom
    // access() always lets write.
    if (exists && ((old.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0))
        return refuse("settings file is read-only");
    const mode_t mode = exists ? (old.st_mode & 07777) : 0666;

    RemoveLeftoverSaves(targetPath);
    QByteArray temp = target + TempInfix + QByteArray::number(::getpid()) + '-'
        + QByteArray::number(saveCounter.fetch_add(1)) + "-XXXXXX";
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
    if (!WriteAll(fd.Get(), bytes.constData(), static_cast<size_t>(bytes.size())))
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

bool WriteSettings(const TSettings& record, const QString& path, QString* error)
{
    return ReplaceWholeFile(path, QByteArray(reinterpret_cast<const char*>(&record), sizeof record), error);
}

bool WriteSettings(QString* error) { return WriteSettings(Settings, SettingsFile, error); }
