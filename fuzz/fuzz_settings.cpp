// The settings file reader on damaged files: any length, any bytes. Every
// text field must read back within its capacity, and the record written from
// what was read must load again unchanged.
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

template <int N>
void CheckText(TShortText<N>& t)
{
    const QString value = t.Get();
    if (value.size() > N)
        std::abort();
    TShortText<N> copy = t;
    copy.Set(value);
    if (copy.Length > N)
        std::abort();
}

// Removed again when the fuzzer exits.
QString Folder()
{
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/fuzz_settings_XXXXXX"));
    return folder.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = Folder() + QStringLiteral("/Kivora.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    TSettings record {};
    LoadSettings(record, path);
    if (size >= sizeof record && std::memcmp(&record, data, sizeof record) != 0)
        std::abort(); // a whole record is taken as it stands
    if (QFile(path).size() < static_cast<qint64>(sizeof record))
        std::abort(); // a short file is replaced by a whole record

    CheckText(record.FontName);
    CheckText(record.VideoFolder);
    CheckText(record.AudioFolder);
    CheckText(record.PhotoFolder);
    CheckText(record.BackgroundImageFolder);
    CheckText(record.CityLabel);
    CheckText(record.CityName);
    CheckText(record.NewsUrl);
    CheckText(record.BackgroundImageFile);

    if (!WriteSettings(record, path))
        std::abort();
    TSettings again {};
    LoadSettings(again, path);
    if (std::memcmp(&record, &again, sizeof record) != 0)
        std::abort();
    return 0;
}
