/*
 * Checks where InitAppPaths puts the settings file and user folder. The expected results are
 * beside the program when its folder can be written, and otherwise under absolute XDG config and
 * data homes or HOME's .config and .local/share. Each case builds a temporary sandbox and sets
 * HOME and the XDG variables through ScopedEnv. It then shapes the program folder and compares the
 * AppFolder, SettingsFile and UserFolder globals. The second test runs InitAppPaths, LoadSettings
 * and WriteSettings in order to show that a save in the config folder survives a restart.
 */
#include "settings/AppPaths.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace {

// Sets or clears an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value and whether the variable existed are captured before any change; a nullopt
    // value unsets the variable, so a case can test an absent variable apart from an empty one.
    ScopedEnv(const char* name, std::optional<QString> value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        // Restoring goes by had_ rather than by old_ being empty, since qgetenv returns an empty
        // array both for an unset variable and for one set to "".
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Writable and ReadOnlyMode (chmod 0555) differ only in write permission; Missing never creates
// the folder; Installed puts the program in usr/bin beside a usr/share/kivora folder.
enum class Folder { Writable, ReadOnlyMode, Missing, Installed };

// A nullopt XDG entry leaves that variable unset; the expected paths are joined to the sandbox
// root with '/'.
struct PathCase {
    const char* name;
    Folder folder;
    std::optional<const char*> configHome; // relative to the sandbox when it starts without '/'
    std::optional<const char*> dataHome;
    const char* settings; // expected, relative to the sandbox
    const char* user;
};

} // namespace

TEST(AppPaths, PortableBesideTheProgramElseTheXdgFolders)
{
    const PathCase cases[] = {
        { "writable folder", Folder::Writable, "/cfg", "/data", "app/Kivora.ini", "app/USER" },
        { "read-only, XDG set", Folder::ReadOnlyMode, "/cfg", "/data", "cfg/kivora/Kivora.ini", "data/kivora/USER" },
        { "read-only, XDG unset", Folder::ReadOnlyMode, std::nullopt, std::nullopt,
          "home/.config/kivora/Kivora.ini", "home/.local/share/kivora/USER" },
        { "read-only, XDG empty", Folder::ReadOnlyMode, "", "", "home/.config/kivora/Kivora.ini",
          "home/.local/share/kivora/USER" },
        { "read-only, XDG relative", Folder::ReadOnlyMode, "cfg", "data", "home/.config/kivora/Kivora.ini",
          "home/.local/share/kivora/USER" },
        { "missing folder", Folder::Missing, "/cfg/", "/data", "cfg/kivora/Kivora.ini", "data/kivora/USER" },
        { "installed, writable", Folder::Installed, std::nullopt, "/data", "home/.config/kivora/Kivora.ini",
          "data/kivora/USER" },
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir sandbox;
        ASSERT_TRUE(sandbox.isValid());
        const QString root = sandbox.path();
        // For example "/cfg" becomes root + "/cfg", while "cfg" and "" pass through unchanged, so
        // relative and empty XDG values reach InitAppPaths as written.
        const auto inSandbox = [&](const char* value) -> std::optional<QString> {
            const QString text = QString::fromUtf8(value);
            return text.startsWith(QLatin1Char('/')) ? root + text : text;
        };
        QString app = root + QStringLiteral("/app");
        if (c.folder == Folder::Installed) {
            app = root + QStringLiteral("/usr/bin");
            ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/usr/share/kivora")));
        }
        if (c.folder != Folder::Missing) {
            ASSERT_TRUE(QDir().mkpath(app));
        }
        if (c.folder == Folder::ReadOnlyMode) {
            // Taking away write permission is what makes the program folder unusable for the ini
            // file, forcing the fallback.
            ASSERT_EQ(::chmod(QFile::encodeName(app).constData(), 0555), 0);
        }

        // HOME points into the sandbox so the HOME-based fallback folders are created there and
        // not in the real home.
        ScopedEnv home("HOME", root + QStringLiteral("/home"));
        ScopedEnv config("XDG_CONFIG_HOME", c.configHome ? inSandbox(*c.configHome) : std::nullopt);
        ScopedEnv data("XDG_DATA_HOME", c.dataHome ? inSandbox(*c.dataHome) : std::nullopt);
        InitAppPaths(app);

        EXPECT_EQ(AppFolder, app);
        EXPECT_EQ(SettingsFile, root + QLatin1Char('/') + QString::fromUtf8(c.settings));
        EXPECT_EQ(UserFolder, root + QLatin1Char('/') + QString::fromUtf8(c.user));
        // Outside the program's folder, the folders a save needs are made.
        if (c.folder != Folder::Writable) {
            // Checks the parent folder of the settings file, since the file itself need not exist
            // yet.
            EXPECT_TRUE(QFileInfo(QFileInfo(SettingsFile).absolutePath()).isDir());
            EXPECT_TRUE(QFileInfo(UserFolder).isDir());
        }

        ::chmod(QFile::encodeName(app).constData(), 0755);
    }
}

// The whole path a user's settings take when the program's folder cannot
// be written: the first start writes the defaults to ~/.config/kivora, a
// save there is read back, and the program folder stays untouched.
TEST(AppPaths, SettingsSurviveARestartInTheConfigFolder)
{
    QTemporaryDir sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const QString app = sandbox.path() + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_EQ(::chmod(QFile::encodeName(app).constData(), 0555), 0);
    ScopedEnv home("HOME", sandbox.path() + QStringLiteral("/home"));
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);

    InitAppPaths(app);
    LoadSettings();
    const QString file = sandbox.path() + QStringLiteral("/home/.config/kivora/Kivora.ini");
    ASSERT_EQ(SettingsFile, file);
    EXPECT_FALSE(SettingsInMemoryOnly());
    // The first load writes the defaults, and the file is exactly the size of TSettings.
    EXPECT_EQ(QFileInfo(file).size(), static_cast<qint64>(sizeof(TSettings)));

    Settings.CityName.Set(QStringLiteral("ulsan"));
    QString error;
    ASSERT_TRUE(WriteSettings(&error)) << error.toStdString();
    // Changing the value in memory without saving means only a read from the file can bring back
    // "ulsan" after the re-init and load.
    Settings.CityName.Set(QStringLiteral("seoul"));
    InitAppPaths(app);
    LoadSettings();
    EXPECT_EQ(Settings.CityName.Get(), QStringLiteral("ulsan"));
    // Nothing, neither the ini file nor the user folder, was written into the read-only program
    // folder.
    EXPECT_TRUE(QDir(app).isEmpty());
    ::chmod(QFile::encodeName(app).constData(), 0755);
}
