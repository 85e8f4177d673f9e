/*
 * Tests the store of resume places: one music place and a most-recent-first list of film positions
 * capped at MaxFilms. The store is turned into a line-based text with a header line by Serialize
 * and read back by Parse, which skips damaged lines and keeps the rest. SaveResumePlaces and
 * LoadResumePlaces move that text through a file. The tests compare results with ResumePlaces'
 * operator== and also check the helpers FilmWorthRemembering and PositionText.
 */
#include "settings/ResumePlaces.h"

#include "HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using resume::FilmPlace;
using resume::MusicPlace;
using resume::ResumePlaces;

namespace {

// Gives a distinct non-ASCII film path for each index, so the tests can check which films were
// kept and in what order just by their numbers.
QString FilmName(int i) { return QStringLiteral("/films/영화 %1.mkv").arg(i); }

} // namespace

TEST(ResumePlaces, EveryPathComesBackAsItWasWritten)
{
    // These paths hold tabs, newlines, a carriage return and percent signs, which could clash with
    // the file's separators or with an escape scheme. The last one is built from bytes that are
    // not UTF-8.
    const QString paths[] = {
        QString::fromUtf8("/음악/거실 음악회/01 아침 햇살.mp3"),
        QStringLiteral("/a\tb/with tab"),
        QStringLiteral("/two\nlines\r\n"),
        QStringLiteral("/100% sure/%41%"),
        QFile::decodeName(QByteArray("/latin1 \xe9t\xe9.wav")), // not UTF-8 on disk
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ResumePlaces places;
        places.SetMusic({ QStringLiteral("/music"), path, 61'500 });
        places.RememberFilm(path, 3'733'000);
        // A round trip through Serialize and Parse must give an equal object, covering the music
        // place and the film entry at once.
        const ResumePlaces read = ResumePlaces::Parse(places.Serialize());
        EXPECT_EQ(read, places);
        ASSERT_TRUE(read.FilmMs(path));
        EXPECT_EQ(*read.FilmMs(path), 3'733'000);
    }
}

TEST(ResumePlaces, DamagedLinesAreLeftOutAndTheRestIsKept)
{
    // A known-good film line. Each damaged case puts it after the bad line, so the expected count
    // of 1 shows that parsing goes on past the damage.
    const QByteArray good = "F\t/films/good.mkv\t5000\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool music;
        int films;
    };
    // Only the header line shown here is accepted; another header drops even the good line. A line
    // cut off without its newline is dropped. For a film listed twice, the first entry (5000) wins
    // over the later one (9000).
    const Case cases[] = {
        { "empty", "", false, 0 },
        { "another first line", "KIVORA RESUME 2\n" + good, false, 0 },
        { "first line only", "KIVORA RESUME 1", false, 0 },
        { "music of three fields", "KIVORA RESUME 1\nM\t/m\t/m/a.mp3\n" + good, false, 1 },
        { "negative position", "KIVORA RESUME 1\nF\t/films/x.mkv\t-5\n" + good, false, 1 },
        { "position with a sign", "KIVORA RESUME 1\nF\t/films/x.mkv\t+5\n" + good, false, 1 },
        { "position not a number", "KIVORA RESUME 1\nF\t/films/x.mkv\t1e9\n" + good, false, 1 },
        { "position too large", "KIVORA RESUME 1\nF\t/films/x.mkv\t99999999999\n" + good, false, 1 },
        { "relative path", "KIVORA RESUME 1\nF\tfilms/x.mkv\t5\n" + good, false, 1 },
        { "empty path", "KIVORA RESUME 1\nM\t\t/m/a.mp3\t5\n" + good, false, 1 },
        { "path with a NUL", QByteArray("KIVORA RESUME 1\nF\t/a%00b\t5\n") + good, false, 1 },
        { "cut off mid-line", "KIVORA RESUME 1\n" + good + "F\t/films/cut.mk", false, 1 },
        { "a film twice", "KIVORA RESUME 1\n" + good + "F\t/films/good.mkv\t9000\n", false, 1 },
        { "binary noise", QByteArray("KIVORA RESUME 1\n\xff\xfe\t\t\t\x01\n") + good, false, 1 },
        { "both good", "KIVORA RESUME 1\nM\t/m\t/m/a.mp3\t7\n" + good, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResumePlaces read = ResumePlaces::Parse(c.bytes);
        EXPECT_EQ(read.Music().has_value(), c.music);
        ASSERT_EQ(int(read.Films().size()), c.films);
        // The one film left must be the good line exactly, so no damaged line may replace it or
        // merge into it.
        if (c.films == 1) {
            EXPECT_EQ(read.Films().front(), (FilmPlace { QStringLiteral("/films/good.mkv"), 5000 }));
        }
    }
}

TEST(ResumePlaces, KeepsTheLastFilmsLeftAndNoMore)
{
    ResumePlaces places;
    // Adds MaxFilms + 5 films, newest to the front. Indices 0 to 4 are evicted, index 5 keeps
    // 20'005, and index MaxFilms + 4 ends up at the front.
    for (int i = 0; i < ResumePlaces::MaxFilms + 5; ++i)
        places.RememberFilm(FilmName(i), 20'000 + i);
    ASSERT_EQ(int(places.Films().size()), ResumePlaces::MaxFilms);
    EXPECT_FALSE(places.FilmMs(FilmName(4))) << "the five left longest ago are forgotten";
    EXPECT_EQ(places.FilmMs(FilmName(5)), 20'005);
    EXPECT_EQ(places.Films().front().File, FilmName(ResumePlaces::MaxFilms + 4));

    // Left again: to the front with its new place, and still one line.
    places.RememberFilm(FilmName(5), 99'000);
    EXPECT_EQ(places.Films().front(), (FilmPlace { FilmName(5), 99'000 }));
    EXPECT_EQ(int(places.Films().size()), ResumePlaces::MaxFilms);
    places.ForgetFilm(FilmName(5));
    EXPECT_FALSE(places.FilmMs(FilmName(5)));

    // A file another copy wrote with too many lines is read up to the bound.
    QByteArray many = "KIVORA RESUME 1\n";
    // Parse must stop at MaxFilms even when the input has more lines, as it does here with 300.
    for (int i = 0; i < 300; ++i)
        many += "F\t" + QFile::encodeName(FilmName(i)) + "\t1000\n";
    EXPECT_EQ(int(ResumePlaces::Parse(many).Films().size()), ResumePlaces::MaxFilms);
}

TEST(ResumePlaces, FilmsLeftNearTheirEndOrStartAreNotOffered)
{
    struct Case {
        std::int64_t position, duration;
        bool kept;
    };
    // Taken together, a film is kept when its position is at least 10'000 ms and below 95 % of its
    // duration. 950'000 of 1'000'000 is exactly 95 %, so it is dropped. A duration of 0 means the
    // length is unknown, and then only the start rule applies.
    const Case cases[] = {
        { 600'000, 1'000'000, true },   // in the middle
        { 949'000, 1'000'000, true },   // just before the last 5 %
        { 950'000, 1'000'000, false },  // the last 5 % begins
        { 1'000'000, 1'000'000, false }, // watched to the end
        { 9'999, 1'000'000, false },    // only its first seconds
        { 10'000, 1'000'000, true },
        { 60'000, 0, true },            // length unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(resume::FilmWorthRemembering(c.position, c.duration), c.kept) << c.position << " of " << c.duration;
}

TEST(ResumePlaces, PositionTextIsHoursMinutesSecondsFromAnHourOn)
{
    // Under an hour the form is M:SS, with the minutes not padded; from an hour on it is H:MM:SS.
    // Milliseconds are cut off, so 3'733'400 ms is 3733 s, which is 1:02:13.
    const std::pair<std::int64_t, const char*> cases[] = {
        { 0, "0:00" }, { 9'999, "0:09" }, { 725'000, "12:05" }, { 3'599'999, "59:59" },
        { 3'600'000, "1:00:00" }, { 3'733'400, "1:02:13" }, { 36'000'000 + 61'000, "10:01:01" },
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(resume::PositionText(ms), QString::fromLatin1(text)) << ms;
}

TEST(ResumePlaces, SavedFileIsReadBackAndReplacedWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("resume.lst"));
    ResumePlaces places;
    places.SetMusic({ QStringLiteral("/m"), QStringLiteral("/m/a.mp3"), 12'345 });
    places.RememberFilm(QStringLiteral("/v/film.mkv"), 60'000);
    ASSERT_TRUE(resume::SaveResumePlaces(file, places));
    EXPECT_EQ(resume::LoadResumePlaces(file), places);

    // The second save has no music place, so the file must be rewritten in full and no old music
    // line may survive.
    places.ForgetMusic();
    ASSERT_TRUE(resume::SaveResumePlaces(file, places));
    EXPECT_EQ(resume::LoadResumePlaces(file), places);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("resume.lst") })
        << "no temporary file is left beside it";

    // A user folder not made yet is made; one that cannot be (a file has its
    // name) gives false.
    ResumePlaces other;
    other.RememberFilm(QStringLiteral("/v/other.mkv"), 70'000);
    // The USER folder does not exist yet, so the save has to create it.
    ASSERT_TRUE(resume::SaveResumePlaces(dir.filePath(QStringLiteral("USER/resume.lst")), other));
    EXPECT_EQ(resume::LoadResumePlaces(dir.filePath(QStringLiteral("USER/resume.lst"))), other);
    // This path treats an existing plain file as a folder, so the save cannot make it. The check
    // at the next step shows that the failed save did not disturb that file.
    EXPECT_FALSE(resume::SaveResumePlaces(file + QStringLiteral("/resume.lst"), other));
    EXPECT_EQ(resume::LoadResumePlaces(file), places);
}

TEST(ResumePlaces, FilesThatAreNotPlacesGiveNothingAndNeverHang)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A FIFO, where a plain open for reading would wait for a writer. The second lambda given to
    // ReturnsWithin releases it.
    testsupport::FifoWitness fifo(dir.filePath(QStringLiteral("fifo.lst")));
    ASSERT_TRUE(fifo.Made());
    const QString huge = dir.filePath(QStringLiteral("huge.lst"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray big = "KIVORA RESUME 1\nF\t/v/a.mkv\t5000\n";
        // 3 << 20 is 3'145'728 bytes of filler after a valid header and a good line. The expected
        // empty result means an oversized file is rejected whole rather than read in part.
        big += QByteArray(3 << 20, 'x');
        f.write(big);
    }
    const QString cases[] = { dir.filePath(QStringLiteral("missing.lst")), fifo.Path(), huge, dir.path() };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        bool done = false;
        ResumePlaces read;
        // The stale entry makes sure the equality check at the end really comes from what
        // LoadResumePlaces returned.
        read.RememberFilm(QStringLiteral("/stale"), 1);
        EXPECT_TRUE(testsupport::ReturnsWithin(std::chrono::seconds(5), [&] {
            read = resume::LoadResumePlaces(path);
            done = true;
        }, [&] { fifo.Release(); }));
        EXPECT_TRUE(done);
        EXPECT_EQ(read, ResumePlaces());
    }
}
