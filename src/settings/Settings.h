#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The persistent options: one raw 1732-byte record, stored as it is in
// Kivora.ini. The layout is the file format, so every offset is fixed and
// checked below; all integers are little-endian (as this CPU stores them).

// A length byte followed by up to N bytes of code-page-949 text. The bytes
// behind the length carry no meaning and are left as they are when a shorter
// text is stored, so a file written here matches one written by any other
// writer of this format byte for byte.
template <int N>
struct TShortText {
    static_assert(N > 0 && N < 256);
    static constexpr int Capacity = N;

    std::uint8_t Length;
    char Chars[N];

    // A length byte above N (a damaged file) reads as N characters.
    QString Get() const;
    // Stores at most N bytes; a double-byte character that would not fit
    // whole is dropped rather than split. Characters code page 949 cannot
    // express become '?'.
    void Set(const QString& value);
    // Whether Set would keep the text exactly: every character has a code
    // page 949 code and the whole fits in N bytes. A folder that would not
    // could not be found again after a restart.
    static bool Holds(const QString& value);
};

#pragma pack(push, 1)
struct TSettings {
    std::int32_t Language;            // 1 Korean, 2 English, 3 Portuguese
    std::int32_t StartScreen;         // monitor 1..2
    TShortText<40> FontName;
    std::uint8_t Pad1[3];
    std::int32_t FontSize;
    std::uint32_t MenuColor;          // 0x00BBGGRR
    std::uint32_t FontColor;          // 0x00BBGGRR
    std::int32_t Transparency;        // flags: 0 off, anything else on
    std::int32_t ShowAdditionalIcons;
    std::int32_t BackgroundImageMode; // 1..3
    TShortText<250> VideoFolder;
    TShortText<250> AudioFolder;
    TShortText<250> PhotoFolder;
    std::uint8_t Pad2[3];
    std::int32_t StopScreenSaver;
    std::int32_t CheckVersionAtStart;
    std::int32_t VideoScreen;
    std::int32_t ShowAlbumArt;
    std::int32_t AlbumArtMode;        // 1..4
    std::int32_t Reflection;
    std::int32_t ShowFolderBackground;
    TShortText<250> BackgroundImageFolder;
    std::uint8_t Pad3[1];
    std::int32_t AudioRepeatMode;     // 1 this song, 2 all in order, 3 all shuffled
    std::int32_t PhotoScreen;
    std::int32_t PhotoInterval;       // seconds, 5..1800
    std::int32_t PhotoRepeatMode;     // 1 none, 2 in order, 3 shuffled
    std::int32_t PhotoSlideEffect;
    std::int32_t OriginalSizePhoto;
    std::int32_t InfoScreen;
    TShortText<40> CityLabel;
    TShortText<40> CityName;
    TShortText<250> NewsUrl;
    std::uint8_t Pad4[3];
    std::int32_t InfoReloadMinutes;   // 10..60
    TShortText<250> BackgroundImageFile;
    std::uint8_t Pad5[1];
};
#pragma pack(pop)

constexpr std::size_t SettingsRecordSize = 1732;
constexpr std::int32_t FlagOn = -1;
constexpr std::int32_t FlagOff = 0;

inline bool IsOn(std::int32_t flag) { return flag != 0; }
inline std::int32_t ToFlag(bool on) { return on ? FlagOn : FlagOff; }

static_assert(sizeof(TSettings) == SettingsRecordSize);
static_assert(std::is_trivially_copyable_v<TSettings> && std::is_standard_layout_v<TSettings>);
static_assert(offsetof(TSettings, Language) == 0);
static_assert(offsetof(TSettings, StartScreen) == 4);
static_assert(offsetof(TSettings, FontName) == 8);
static_assert(offsetof(TSettings, FontSize) == 52);
static_assert(offsetof(TSettings, MenuColor) == 56);
static_assert(offsetof(TSettings, FontColor) == 60);
static_assert(offsetof(TSettings, Transparency) == 64);
static_assert(offsetof(TSettings, ShowAdditionalIcons) == 68);
static_assert(offsetof(TSettings, BackgroundImageMode) == 72);
static_assert(offsetof(TSettings, VideoFolder) == 76);
static_assert(offsetof(TSettings, AudioFolder) == 327);
static_assert(offsetof(TSettings, PhotoFolder) == 578);
static_assert(offsetof(TSettings, StopScreenSaver) == 832);
static_assert(offsetof(TSettings, CheckVersionAtStart) == 836);
static_assert(offsetof(TSettings, VideoScreen) == 840);
static_assert(offsetof(TSettings, ShowAlbumArt) == 844);
static_assert(offsetof(TSettings, AlbumArtMode) == 848);
static_assert(offsetof(TSettings, Reflection) == 852);
static_assert(offsetof(TSettings, ShowFolderBackground) == 856);
static_assert(offsetof(TSettings, BackgroundImageFolder) == 860);
static_assert(offsetof(TSettings, AudioRepeatMode) == 1112);
static_assert(offsetof(TSettings, PhotoScreen) == 1116);
static_assert(offsetof(TSettings, PhotoInterval) == 1120);
static_assert(offsetof(TSettings, PhotoRepeatMode) == 1124);
static_assert(offsetof(TSettings, PhotoSlideEffect) == 1128);
static_assert(offsetof(TSettings, OriginalSizePhoto) == 1132);
static_assert(offsetof(TSettings, InfoScreen) == 1136);
static_assert(offsetof(TSettings, CityLabel) == 1140);
static_assert(offsetof(TSettings, CityName) == 1181);
static_assert(offsetof(TSettings, NewsUrl) == 1222);
static_assert(offsetof(TSettings, InfoReloadMinutes) == 1476);
static_assert(offsetof(TSettings, BackgroundImageFile) == 1480);

// The one record of the process: all zero until LoadSettings fills it.
extern TSettings Settings;

// The feed the news list shows until the user picks another.
extern const char* const DefaultNewsUrl;

void SetDefaultSettings(TSettings& record);
void SetDefaultSettings();

// What LoadSettings found at the path.
enum class SettingsSource {
    File,     // the record was read from the file
    Defaults, // missing, short or unreadable: the defaults, written out when that works
    NotAFile, // a FIFO, socket, device or folder: the defaults in memory, the path left alone
};

// Fills the record from the file. A missing, short or unreadable file gives
// the defaults, which are then written (a failure of that write is not
// reported: the defaults stay in memory). A read-only file is read like any
// other. Bytes beyond the first record are ignored. Only a plain file is
// opened: anything else at the path is never opened, read or replaced.
SettingsSource LoadSettings(TSettings& record, const QString& path);
// Settings from SettingsFile; when that is not a plain file, also prepares
// the notice below.
void LoadSettings();

// The text telling the user that the settings cannot be kept, given once:
// the first call after LoadSettings found no plain file returns it, every
// other call returns an empty text.
QString TakeSettingsNotice();
// True when LoadSettings found no plain file at SettingsFile: every save
// there fails, and the user has been told already (see above).
bool SettingsInMemoryOnly();

// Writes the record as a new file beside the old one and renames it into
// place, so a failed save leaves the previous file whole. Each save has a
// temporary file of its own ("Kivora.ini.saving-<pid>-*"); one left by a
// process that died is removed by the next save. Returns false when the file
// could not be written (folder not writable, disk full, an existing file that
// is read-only or not a plain file); error, when given, then receives the
// reason. The record in memory is never touched. Safe to call from several
// threads and processes at once. When path is a symbolic link, the file it
// leads to is written (the temporary file beside that one) and the link
// stays as it is.
[[nodiscard]] bool WriteSettings(const TSettings& record, const QString& path, QString* error = nullptr);
[[nodiscard]] bool WriteSettings(QString* error = nullptr); // Settings to SettingsFile

// Writes bytes to path as WriteSettings writes the record, with the same
// refusals: the files kept beside the settings file are saved as safely.
[[nodiscard]] bool ReplaceWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
