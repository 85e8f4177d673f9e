/*
 * Exercises the settings screen against a real settings file. Each test writes a record through
 * the fixture, opens the shared screen with Show, and runs a lambda inside its modal loop that
 * edits widgets and then saves, cancels or presses Escape. Afterwards the test checks the file's
 * bytes, the in-memory Settings record and the notices the user was shown. The folder browser and
 * the colour dialog open modal loops of their own, so the answers for them are scheduled on timers
 * before the button that opens them is clicked. Values are stored one above their combo index, and
 * colours keep red in the lowest byte.
 */
#include "ConfigFixture.h"
#include "SilentFuseMount.h"

#include <QApplication>

#include "config/ConfigValues.h"
#include "toolkit/Colors.h"
#include "toolkit/Shape.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <random>
#include <sys/stat.h>

namespace {

using ConfigScreen = ConfigFixture;

// Turns the UTF-8 literals of this file into QString, so the Korean texts compare correctly.
QString U(const char* text) { return QString::fromUtf8(text); }

// A user's pick in a combo box: the item changes and its handler runs.
void Pick(QComboBox* box, int item)
{
    // setCurrentIndex alone does not emit activated, since Qt emits that signal only for user
    // picks, so the signal is emitted by hand to run the screen's handler.
    box->setCurrentIndex(item);
    Q_EMIT box->activated(item);
}

// Every field away from its default, written over bytes that are not zero,
// as a record from another writer may hold in its tails and pads.
TSettings UnusualRecord(const QString& existingFolder)
{
    // The 0xA5 filler stays only where SetDefaultSettings and the fields below write nothing, so a
    // save must carry those bytes back as they were read.
    TSettings s;
    std::memset(&s, 0xA5, sizeof s);
    SetDefaultSettings(s);
    s.StartScreen = 2;
    s.FontName.Set(QStringLiteral("NanumGothic"));
    s.FontSize = 25;
    s.MenuColor = 0x00336699;
    s.FontColor = 0x00ABCDEF;
    s.Transparency = FlagOff;
    s.ShowAdditionalIcons = FlagOff;
    s.BackgroundImageMode = 3;
    s.VideoFolder.Set(existingFolder);
    // SavingUnchangedRewritesTheSameBytes creates this subfolder, so only the audio folder differs
    // from the plain temporary folder.
    s.AudioFolder.Set(existingFolder + U("/음악"));
    s.PhotoFolder.Set(existingFolder);
    s.StopScreenSaver = FlagOff;
    s.CheckVersionAtStart = FlagOff;
    s.VideoScreen = 2;
    s.AlbumArtMode = 4;
    s.Reflection = FlagOn;
    s.ShowFolderBackground = FlagOn;
    s.BackgroundImageFolder.Set(existingFolder);
    s.AudioRepeatMode = 3;
    s.PhotoScreen = 2;
    s.PhotoInterval = 1800;
    s.PhotoRepeatMode = 3;
    s.PhotoSlideEffect = FlagOff;
    s.OriginalSizePhoto = FlagOn;
    s.InfoScreen = 2;
    s.CityLabel.Set(U("제주 서귀포"));
    s.CityName.Set(QStringLiteral("seogwipo"));
    s.NewsUrl.Set(QStringLiteral("http://127.0.0.1:8080/feed.xml"));
    s.InfoReloadMinutes = 60;
    s.BackgroundImageFile.Set(existingFolder + U("/배경.jpg"));
    return s;
}

// A record that is loaded and saved unchanged must reproduce its file byte for byte, for both the
// default and the unusual record.
TEST_F(ConfigScreen, SavingUnchangedRewritesTheSameBytes)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath(U("음악")));
    TSettings defaults {};
    SetDefaultSettings(defaults);
    for (const auto& [name, record] : { std::pair { "defaults", defaults }, { "unusual", UnusualRecord(dir_.path()) } }) {
        SCOPED_TRACE(name);
        StartWith(record);
        const QByteArray before = FileBytes();
        // One record's file is 1732 bytes; the zeroed copy below has the same length, so only the
        // content can tell a real save apart.
        ASSERT_EQ(before.size(), 1732);
        // Spoil the file, so that only a real save can give the bytes back.
        QFile f(SettingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(1732, '\0'));
        f.close();

        // Show returns false only when the 8-second watchdog had to close the screen.
        ASSERT_TRUE(Show([&] { config_.sbtnSaveClick(); }));
        EXPECT_TRUE(SettingsSaved);
        EXPECT_EQ(FileBytes(), before);
        // Saving an unchanged record must not raise any notice.
        EXPECT_EQ(notices_.Count(), 0);
    }
}

// Each widget is edited, then the global record is rebuilt from the file alone and read back into
// a fresh window.
TEST_F(ConfigScreen, EveryEditSurvivesARestart)
{
    StartWith([](TSettings&) {});
    const QString folder = dir_.path();
    ASSERT_TRUE(Show([&] {
        TfrmConfig& c = config_;
        // Index 1 stores StartScreen 2, because stored values sit one above the combo index
        // (AFontSizeThatIsNoNumber expects the same).
        Pick(c.cbStartScreen, 1);
        c.edFontName->setText("NanumSquare");
        c.edFontSize->setText("44");
        c.shpMenuColor->SetBrushColor(QColor(1, 2, 3));
        c.shpFontColor->SetBrushColor(QColor(250, 251, 252));
        c.ckbTransparency->setChecked(false);
        c.ckbShowAddicionalIcons->setChecked(false);
        Pick(c.cbBackgroundImage, 2);
        c.edVideoFolder->setText(folder + U("/비디오"));
        c.edAudioFolder->setText(folder + U("/음악"));
        c.edPhotoFolder->setText(folder + U("/사진"));
        c.ckbStopScreenSaver->setChecked(false);
        c.ckbVerifyVersionUpAtStart->setChecked(false);
        Pick(c.cbVideoScreen, 1);
        Pick(c.cbAudioRepeatMode, 2);
        Pick(c.cbTypeAlbumArt, 3);
        c.ckbReflection->setChecked(true);
        c.ckbShowBackgroundPlaying->setChecked(true);
        c.edBackgroundImageFolder->setText(folder + U("/배경"));
        Pick(c.cbPhotoScreen, 1);
        Pick(c.cbPhotoRepeatMode, 2);
        c.edNumSecond->setValue(600);
        c.ckbPhotoSlideEffect->setChecked(false);
        c.ckbOriginalSizePhoto->setChecked(true);
        Pick(c.cbInfoScreen, 1);
        c.edCitynameLabel->setText(U("인천"));
        c.edCitynameEN->setText("incheon");
        c.edReloadTime->setValue(50);
        c.edNewsURL->setText("http://127.0.0.1/rss");
        c.sbtnSaveClick();
    }));
    ASSERT_TRUE(SettingsSaved);

    // A new run: the record comes from the file alone, into a new window.
    std::memset(&Settings, 0, sizeof Settings);
    LoadSettings();
    TfrmConfig restarted;
    bool shown = false;
    QObject context;
    // A zero-delay timer fires inside ShowModal's loop, after the new window has filled itself
    // from Settings.
    QTimer::singleShot(0, &context, [&] {
        shown = true;
        const TfrmConfig& c = restarted;
        EXPECT_EQ(c.cbStartScreen->currentIndex(), 1);
        EXPECT_EQ(c.edFontName->text(), "NanumSquare");
        EXPECT_EQ(c.edFontSize->text(), "44");
        EXPECT_EQ(c.shpMenuColor->BrushColor(), QColor(1, 2, 3));
        EXPECT_EQ(c.shpFontColor->BrushColor(), QColor(250, 251, 252));
        EXPECT_FALSE(c.ckbTransparency->isChecked());
        EXPECT_FALSE(c.ckbShowAddicionalIcons->isChecked());
        EXPECT_EQ(c.cbBackgroundImage->currentIndex(), 2);
        EXPECT_EQ(c.edVideoFolder->text(), folder + U("/비디오"));
        EXPECT_EQ(c.edAudioFolder->text(), folder + U("/음악"));
        EXPECT_EQ(c.edPhotoFolder->text(), folder + U("/사진"));
        EXPECT_FALSE(c.ckbStopScreenSaver->isChecked());
        EXPECT_FALSE(c.ckbVerifyVersionUpAtStart->isChecked());
        EXPECT_EQ(c.cbVideoScreen->currentIndex(), 1);
        EXPECT_EQ(c.cbAudioRepeatMode->currentIndex(), 2);
        // This box was not touched above, so it keeps its default checked state.
        EXPECT_TRUE(c.ckbShowAlbumArt->isChecked());
        EXPECT_EQ(c.cbTypeAlbumArt->currentIndex(), 3);
        EXPECT_TRUE(c.ckbReflection->isChecked());
        EXPECT_TRUE(c.ckbShowBackgroundPlaying->isChecked());
        EXPECT_EQ(c.edBackgroundImageFolder->text(), folder + U("/배경"));
        EXPECT_EQ(c.cbPhotoScreen->currentIndex(), 1);
        EXPECT_EQ(c.cbPhotoRepeatMode->currentIndex(), 2);
        EXPECT_EQ(c.edNumSecond->value(), 600);
        EXPECT_FALSE(c.ckbPhotoSlideEffect->isChecked());
        EXPECT_TRUE(c.ckbOriginalSizePhoto->isChecked());
        EXPECT_EQ(c.cbInfoScreen->currentIndex(), 1);
        EXPECT_EQ(c.edCitynameLabel->text(), U("인천"));
        EXPECT_EQ(c.edCitynameEN->text(), "incheon");
        EXPECT_EQ(c.edReloadTime->value(), 50);
        EXPECT_EQ(c.edNewsURL->text(), "http://127.0.0.1/rss");
        // Escape closes the window without saving, which ends ShowModal.
        restarted.PressKey(27);
    });
    restarted.ShowModal();
    // Guards against a pass where the checks inside the timer never ran.
    EXPECT_TRUE(shown);
}

// A record from another writer, longer than one record and out of range everywhere, must open with
// sane widgets and save as a valid record.
TEST_F(ConfigScreen, ValuesFromAnotherVersionShowSaneAndSaveValid)
{
    // Longer than one record, numbers out of every range, flags written as 1,
    // a colour with its high byte set, a font and a folder that are not here.
    TSettings bad {};
    SetDefaultSettings(bad);
    bad.Language = 9;
    bad.StartScreen = 7;
    bad.FontName.Set(QStringLiteral("No Such Font 1234"));
    bad.FontSize = -3;
    bad.MenuColor = 0xFF112233;
    bad.Transparency = 1;
    bad.BackgroundImageMode = 0;
    bad.VideoFolder.Set(QStringLiteral("/no/such/folder"));
    bad.VideoScreen = -1;
    bad.AlbumArtMode = 9;
    bad.AudioRepeatMode = 0;
    bad.PhotoScreen = 3;
    bad.PhotoInterval = 99999;
    bad.PhotoRepeatMode = -1;
    bad.InfoScreen = 1 << 30;
    bad.InfoReloadMinutes = 3;
    // The field's first byte is its length, so 200 claims more bytes than the field holds; the
    // screen shows it cut to 40 characters.
    reinterpret_cast<std::uint8_t*>(&bad.CityName)[0] = 200; // a length beyond the field
    QByteArray bytes(reinterpret_cast<const char*>(&bad), sizeof bad);
    // 1732 + 268 = 2000 bytes, a file longer than one record; the save below must shrink it back
    // to 1732.
    bytes += QByteArray(268, 'x');
    {
        QFile f(SettingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    LoadSettings();

    ASSERT_TRUE(Show([&] {
        // Language 9 is out of range, so it shows at index 0 and is saved as 1.
        EXPECT_EQ(config_.cbLanguage->currentIndex(), 0);
        EXPECT_EQ(config_.cbStartScreen->currentIndex(), 0);
        EXPECT_EQ(config_.edFontName->text(), "No Such Font 1234");
        // A font size of -3 is replaced by 30, the same value a fresh default record shows.
        EXPECT_EQ(config_.edFontSize->text(), "30");
        // Red is the lowest byte, so 0xFF112233 shows as red 0x33, green 0x22 and blue 0x11; the
        // save drops the high byte, leaving 0x00112233.
        EXPECT_EQ(config_.shpMenuColor->BrushColor(), QColor(0x33, 0x22, 0x11));
        EXPECT_EQ(config_.cbBackgroundImage->currentIndex(), 0);
        EXPECT_EQ(config_.edVideoFolder->text(), "/no/such/folder");
        // The video folder does not exist and gets a tooltip; the audio folder keeps its default
        // and gets none.
        EXPECT_FALSE(config_.edVideoFolder->toolTip().isEmpty()) << "a missing folder is marked";
        EXPECT_TRUE(config_.edAudioFolder->toolTip().isEmpty());
        EXPECT_EQ(config_.cbTypeAlbumArt->currentIndex(), 0);
        EXPECT_EQ(config_.cbAudioRepeatMode->currentIndex(), 1);
        // An interval of 99999 becomes 1800, the top of the 5..1800 range that
        // AnyRecordOpensAndSavesAsAValidOne checks.
        EXPECT_EQ(config_.edNumSecond->value(), 1800);
        EXPECT_EQ(config_.cbPhotoRepeatMode->currentIndex(), 1);
        // 3 minutes lies below the 10..60 range and shows as 10.
        EXPECT_EQ(config_.edReloadTime->value(), 10);
        EXPECT_EQ(config_.edCitynameEN->text().size(), 40);
        config_.sbtnSaveClick();
    }));
    ASSERT_TRUE(SettingsSaved);
    ASSERT_EQ(FileBytes().size(), 1732);
    const TSettings s = FileRecord();
    EXPECT_EQ(s.Language, 1);
    EXPECT_EQ(s.StartScreen, 1);
    EXPECT_EQ(s.FontName.Get(), "No Such Font 1234");
    EXPECT_EQ(s.FontSize, 30);
    EXPECT_EQ(s.MenuColor, 0x00112233u);
    // A flag written as 1 reads as on and is saved back as FlagOn.
    EXPECT_EQ(s.Transparency, FlagOn);
    EXPECT_EQ(s.BackgroundImageMode, 1);
    EXPECT_EQ(s.VideoFolder.Get(), "/no/such/folder");
    EXPECT_EQ(s.VideoScreen, 1);
    EXPECT_EQ(s.AlbumArtMode, 1);
    EXPECT_EQ(s.AudioRepeatMode, 2);
    EXPECT_EQ(s.PhotoScreen, 1);
    EXPECT_EQ(s.PhotoInterval, 1800);
    EXPECT_EQ(s.PhotoRepeatMode, 2);
    EXPECT_EQ(s.InfoScreen, 1);
    EXPECT_EQ(s.InfoReloadMinutes, 10);
    EXPECT_EQ(s.CityName.Length, 40);
}

// Random records stand in for damaged files: each must open, save without a notice, and come out
// with every field in range.
TEST_F(ConfigScreen, AnyRecordOpensAndSavesAsAValidOne)
{
    // Records of random bytes, as a damaged or foreign file may hold: every
    // value the screen saves lies in its range, and the file stays one record.
    std::mt19937 random(20111028);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        QByteArray bytes(1732, Qt::Uninitialized);
        for (char& b : bytes)
            b = static_cast<char>(random());
        // Every other round, a third of the integers small (-2..5) rather
        // than huge, around the ranges' edges.
        if (round % 2) {
            // Offsets 0, 4, … 1728 cover the whole record in 4-byte steps, and random() % 8 - 2
            // yields -2..5.
            for (int offset = 0; offset + 4 <= 1732; offset += 4) {
                if (random() % 3 == 0) {
                    const std::int32_t small = static_cast<std::int32_t>(random() % 8) - 2;
                    std::memcpy(bytes.data() + offset, &small, 4);
                }
            }
        }
        {
            QFile f(SettingsFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        LoadSettings();
        // Fills and saves the screen without showing it, so no modal loop is needed.
        config_.LoadScreenFromSettings();
        config_.sbtnSaveClick();
        // Every random record must save silently; on failure the joined notice texts are printed.
        ASSERT_EQ(notices_.Count(), 0) << notices_.Messages().join(' ').toStdString();
        const TSettings s = FileRecord();
        // Both bounds are inclusive: in(v, 10, 60) accepts 10 and 60.
        const auto in = [](std::int32_t v, int lo, int hi) { return v >= lo && v <= hi; };
        const auto flag = [](std::int32_t v) { return v == FlagOn || v == FlagOff; };
        EXPECT_TRUE(in(s.Language, 1, 3));
        for (const std::int32_t monitor : { s.StartScreen, s.VideoScreen, s.PhotoScreen, s.InfoScreen })
            EXPECT_TRUE(in(monitor, 1, 2)) << monitor;
        EXPECT_TRUE(in(s.FontSize, 6, 200)) << s.FontSize;
        // A saved colour must have a zero high byte.
        EXPECT_EQ(s.MenuColor >> 24, 0u);
        EXPECT_EQ(s.FontColor >> 24, 0u);
        for (const std::int32_t f : { s.Transparency, s.ShowAdditionalIcons, s.StopScreenSaver, s.CheckVersionAtStart,
                                      s.ShowAlbumArt, s.Reflection, s.ShowFolderBackground, s.PhotoSlideEffect,
                                      s.OriginalSizePhoto })
            EXPECT_TRUE(flag(f)) << f;
        EXPECT_TRUE(in(s.BackgroundImageMode, 1, 3));
        EXPECT_TRUE(in(s.AlbumArtMode, 1, 4));
        EXPECT_TRUE(in(s.AudioRepeatMode, 1, 3));
        EXPECT_TRUE(in(s.PhotoInterval, 5, 1800)) << s.PhotoInterval;
        EXPECT_TRUE(in(s.PhotoRepeatMode, 1, 3));
        EXPECT_TRUE(in(s.InfoReloadMinutes, 10, 60)) << s.InfoReloadMinutes;
        EXPECT_LE(s.FontName.Length, 40);
        EXPECT_LE(s.CityLabel.Length, 40);
        EXPECT_LE(s.CityName.Length, 40);
        for (const int length : { int(s.VideoFolder.Length), int(s.AudioFolder.Length), int(s.PhotoFolder.Length),
                                  int(s.BackgroundImageFolder.Length), int(s.NewsUrl.Length) })
            EXPECT_LE(length, 250);
        // What was saved reads back as the same texts.
        EXPECT_EQ(s.CityLabel.Get(), Settings.CityLabel.Get());
    }
}

// Texts are kept as code page bytes and cut at the field's capacity, with some fields trimmed and
// others left with their blanks.
TEST_F(ConfigScreen, TextsAreStoredInCodePageBytesCutAtTheirCapacity)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<void(const TSettings&)> check;
    };
    // Each syllable takes two bytes here: 21 syllables are 42 bytes, so a 40-byte field keeps the
    // first 20.
    const QString syllables21 = QString(21, QChar(0xAC00)); // 가 x 21: 42 bytes
    const Case cases[] = {
        { "city label of 21 syllables keeps 20", [&] { config_.edCitynameLabel->setText(syllables21); },
          [&](const TSettings& s) {
              EXPECT_EQ(s.CityLabel.Length, 40);
              EXPECT_EQ(s.CityLabel.Get(), syllables21.left(20));
          } },
        { "a two-byte character that would not fit whole is left out",
          [&] { config_.edCitynameLabel->setText(QString(19, QChar(0xAC00)) + "a" + QChar(0xB098)); },
          [&](const TSettings& s) {
              EXPECT_EQ(s.CityLabel.Length, 39);
              EXPECT_EQ(s.CityLabel.Get(), QString(19, QChar(0xAC00)) + "a");
          } },
        { "city label keeps its blanks", [&] { config_.edCitynameLabel->setText(U(" 서울 ")); },
          [&](const TSettings& s) { EXPECT_EQ(s.CityLabel.Get(), U(" 서울 ")); } },
        { "city name and news address keep their blanks",
          [&] {
              config_.edCitynameEN->setText(" seoul ");
              config_.edNewsURL->setText(" http://a.example/rss ");
          },
          [&](const TSettings& s) {
              EXPECT_EQ(s.CityName.Get(), " seoul ");
              EXPECT_EQ(s.NewsUrl.Get(), " http://a.example/rss ");
          } },
        { "font name and folders are trimmed",
          [&] {
              config_.edFontName->setText("  NanumGothic\t");
              config_.edVideoFolder->setText(" /v ");
              config_.edAudioFolder->setText("\t/a");
              config_.edPhotoFolder->setText("/p  ");
              config_.edBackgroundImageFolder->setText(" /b ");
          },
          [&](const TSettings& s) {
              EXPECT_EQ(s.FontName.Get(), "NanumGothic");
              EXPECT_EQ(s.VideoFolder.Get(), "/v");
              EXPECT_EQ(s.AudioFolder.Get(), "/a");
              EXPECT_EQ(s.PhotoFolder.Get(), "/p");
              EXPECT_EQ(s.BackgroundImageFolder.Get(), "/b");
          } },
        { "a folder of 124 syllables fills 249 of its 250 bytes", [&] { config_.edPhotoFolder->setText("/" + QString(124, QChar(0xC0AC))); },
          [&](const TSettings& s) {
              EXPECT_EQ(s.PhotoFolder.Length, 249);
              EXPECT_EQ(s.PhotoFolder.Get(), "/" + QString(124, QChar(0xC0AC)));
          } },
        { "a character code page 949 lacks becomes a question mark", [&] { config_.edCitynameLabel->setText(U("서울 ☃")); },
          [&](const TSettings& s) { EXPECT_EQ(s.CityLabel.Get(), U("서울 ?")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the default record, so edits from earlier cases do not pile
        // up.
        StartWith([](TSettings&) {});
        ASSERT_TRUE(Show([&] {
            c.edit();
            config_.sbtnSaveClick();
        }));
        ASSERT_TRUE(SettingsSaved);
        c.check(FileRecord());
        // The same check runs on the file and on the in-memory record; both must agree.
        c.check(Settings);
    }
}

// Escape and the cancel button must each leave the file and the memory untouched, and the next
// opening must start again from stored values.
TEST_F(ConfigScreen, EscapeAndCancelDiscardTheEdits)
{
    for (const bool escape : { true, false }) {
        SCOPED_TRACE(escape ? "Escape" : "취소");
        StartWith([](TSettings&) {});
        const QByteArray before = FileBytes();
        ASSERT_TRUE(Show([&] {
            config_.edCitynameLabel->setText(U("부산"));
            config_.edFontSize->setText("44");
            Pick(config_.cbAudioRepeatMode, 0);
            config_.ckbTransparency->setChecked(false);
            // Moving to tab 3 lets the second opening show that the screen returns to the first
            // tab.
            config_.PageControl1->setCurrentIndex(3);
            if (escape)
                config_.PressKey(27);
            else
                config_.sbtnCancelClick();
        }));
        EXPECT_FALSE(SettingsSaved);
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(Settings.CityLabel.Get(), U("서울"));
        // The next opening shows the stored values on the first tab.
        ASSERT_TRUE(Show([&] {
            EXPECT_EQ(config_.edCitynameLabel->text(), U("서울"));
            EXPECT_EQ(config_.edFontSize->text(), "30");
            // Index 1 is the stored default for the audio repeat mode, which the Pick to index 0
            // above did not keep.
            EXPECT_EQ(config_.cbAudioRepeatMode->currentIndex(), 1);
            EXPECT_TRUE(config_.ckbTransparency->isChecked());
            EXPECT_EQ(config_.PageControl1->currentIndex(), 0);
            config_.PressKey(27);
        }));
    }
}

// A font size that is not a number must stop the save, keep the window open on the field in error,
// and allow a second save once it is corrected.
TEST_F(ConfigScreen, AFontSizeThatIsNoNumberKeepsTheWindowOpenAndNothingStored)
{
    StartWith([](TSettings&) {});
    const QByteArray before = FileBytes();
    bool stillOpen = false;
    ASSERT_TRUE(Show([&] {
        Pick(config_.cbStartScreen, 1);
        config_.edFontName->setText("NanumMyeongjo");
        config_.edFontSize->setText("abc");
        config_.PageControl1->setCurrentIndex(4);
        config_.sbtnSaveClick();
        // sbtnSaveClick returned with the window still modal and visible, so the refused save did
        // not close it.
        stillOpen = config_.IsShowingModal() && config_.isVisible();
        EXPECT_EQ(config_.PageControl1->currentIndex(), 0) << "the field in error is shown";
        // The user mends it and saves again.
        config_.edFontSize->setText("28");
        config_.sbtnSaveClick();
    }));
    EXPECT_TRUE(stillOpen);
    // One notice only: the corrected second save succeeds without a word.
    ASSERT_EQ(notices_.Count(), 1);
    EXPECT_EQ(notices_.Last().shownMessage, U("글꼴 크기 'abc'은(는) 쓸 수 없습니다."));
    // The reason is built from MinFontSize and MaxFontSize, so it follows the range as defined
    // there.
    EXPECT_EQ(notices_.Last().shownReason, U("%1에서 %2 사이의 숫자를 쓰세요.").arg(config::MinFontSize).arg(config::MaxFontSize));
    EXPECT_TRUE(SettingsSaved);
    const TSettings s = FileRecord();
    EXPECT_EQ(s.FontSize, 28);
    // Pick index 1 was stored as 2, and it survived the refused first save.
    EXPECT_EQ(s.StartScreen, 2);
    EXPECT_EQ(s.FontName.Get(), "NanumMyeongjo");
    EXPECT_NE(FileBytes(), before);
}

TEST_F(ConfigScreen, RefusedFontSizeLeavesSettingsAndFileAsTheyWere)
{
    StartWith([](TSettings&) {});
    const QByteArray before = FileBytes();
    // A byte copy taken before the edits; memcmp below compares every byte, pads included.
    const TSettings inMemory = Settings;
    ASSERT_TRUE(Show([&] {
        Pick(config_.cbStartScreen, 1);
        config_.edFontName->setText("NanumMyeongjo");
        config_.edFontSize->setText("12pt");
        config_.sbtnSaveClick();
        // After the refusal Escape discards everything, so neither memory nor file may change.
        config_.PressKey(27);
    }));
    EXPECT_FALSE(SettingsSaved);
    EXPECT_EQ(notices_.Count(), 1);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(std::memcmp(&Settings, &inMemory, sizeof inMemory), 0);
}

// A save that cannot write the file must show a notice, keep the window and its edits, and leave
// memory as it was.
TEST_F(ConfigScreen, AFailedWriteIsShownAndTheEditsStayOnScreen)
{
    StartWith([](TSettings&) {});
    const QByteArray before = FileBytes();
    // Making the file read-only with 0444 makes the save's write fail.
    ASSERT_EQ(::chmod(QFile::encodeName(SettingsFile).constData(), 0444), 0);
    QString shownCity;
    ASSERT_TRUE(Show([&] {
        config_.edCitynameLabel->setText(U("대전"));
        config_.sbtnSaveClick();
        // The window must stay visible after the failed write.
        EXPECT_TRUE(config_.isVisible());
        shownCity = config_.edCitynameLabel->text();
        config_.sbtnCancelClick();
    }));
    ASSERT_EQ(notices_.Count(), 1);
    EXPECT_EQ(notices_.Last().shownMessage, U("설정을 저장할 수 없습니다!"));
    EXPECT_TRUE(notices_.Last().shownReason.contains("read-only")) << notices_.Last().shownReason.toStdString();
    EXPECT_EQ(shownCity, U("대전"));
    EXPECT_FALSE(SettingsSaved);
    EXPECT_EQ(FileBytes(), before);
    // The in-memory record still holds the default city label, because the edit never committed.
    EXPECT_EQ(Settings.CityLabel.Get(), U("서울")) << "the cancel after the failure discards the edit";
}

// When the home network file cannot be replaced, the save must show a notice and keep the switch;
// once the way is clear, a second save must succeed.
TEST_F(ConfigScreen, AHomeNetworkFileThatCannotBeWrittenIsShownAndTheSwitchKeepsItsValue)
{
    StartWith([](TSettings&) {});
    // A folder where the file belongs: nothing the program may replace.
    const QString file = UserFolder + QLatin1Char('/') + QLatin1String(config::HomeNetworkFileName);
    // Creates a folder at the file's own path, so writing the file fails.
    ASSERT_TRUE(QDir().mkpath(file));
    bool stillOpen = false;
    ASSERT_TRUE(Show([&] {
        config_.ckbDiscoverServers->setChecked(true);
        config_.sbtnSaveClick();
        stillOpen = config_.isVisible();
        // The user clears the way and saves again.
        EXPECT_TRUE(QDir(file).removeRecursively());
        config_.sbtnSaveClick();
    }));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(notices_.Count(), 1);
    EXPECT_EQ(notices_.Last().shownMessage, U("설정을 저장할 수 없습니다!"));
    EXPECT_FALSE(notices_.Last().shownReason.isEmpty());
    EXPECT_TRUE(SettingsSaved);
    // The switch must hold both in the current network record and in what is read back from the
    // user folder.
    EXPECT_TRUE(config::CurrentHomeNetwork().discoverServers);
    EXPECT_TRUE(config::ReadHomeNetwork(UserFolder).discoverServers);
}

// A folder on a share whose server never answers must not make the screen wait, nor be marked
// missing.
TEST_F(ConfigScreen, AFolderOnAShareWhoseServerDoesNotAnswerDoesNotHoldTheScreen)
{
    const QString share = dir_.path() + QStringLiteral("/nas");
    ASSERT_TRUE(QDir().mkpath(share));
    // Mounts a file system that never answers; without root the test is skipped.
    SilentFuseMount stuck(share, "fuse.sshfs");
    if (!stuck.Mounted())
        GTEST_SKIP() << "mounting a FUSE file system needs root: " << stuck.Error();
    // Frees the screen if it does wait for the share after all.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false, rescued = false;
    // Waits up to 5 seconds for the test to finish; if it does not, it sets rescued and releases
    // the mount so the stuck screen can return.
    std::thread rescue([&] {
        std::unique_lock<std::mutex> wait(lock);
        // wait_for with a predicate returns false only when the time runs out while finished is
        // still false.
        if (!done.wait_for(wait, std::chrono::seconds(5), [&] { return finished; })) {
            rescued = true;
            stuck.Release();
        }
    });
    StartWith([&](TSettings& s) { s.VideoFolder.Set(share + U("/영화")); });
    QString tip = QStringLiteral("not shown");
    const bool closed = Show([&] {
        tip = config_.edVideoFolder->toolTip();
        config_.PressKey(27);
    });
    {
        // finished is set under the lock, so the waiting thread cannot miss it between checking
        // the predicate and blocking.
        const std::lock_guard<std::mutex> hold(lock);
        finished = true;
    }
    done.notify_all();
    rescue.join();
    // Released here as well, since the rescue thread released the mount only when the time ran
    // out.
    stuck.Release();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rescued) << "the screen waited for the share's server";
    // tip starts as "not shown", so an empty result proves the timer ran and no missing-folder
    // mark was set.
    EXPECT_EQ(tip, QString()) << "a share's folder is not judged missing";
}

// When the settings path is a folder, a save changes the values for this run only and raises no
// notice.
TEST_F(ConfigScreen, SettingsThatCannotBeKeptStillApplyForThisRun)
{
    // Something that is no plain file where the settings belong: the user was
    // told at start, so a save holds the change in memory without a word.
    ASSERT_TRUE(QDir().mkpath(SettingsFile));
    LoadSettings();
    ASSERT_TRUE(SettingsInMemoryOnly());
    ASSERT_TRUE(Show([&] {
        config_.edCitynameLabel->setText(U("광주"));
        config_.sbtnSaveClick();
    }));
    EXPECT_TRUE(SettingsSaved);
    EXPECT_EQ(Settings.CityLabel.Get(), U("광주"));
    EXPECT_EQ(notices_.Count(), 0);
    // The folder at the settings path is left in place.
    EXPECT_TRUE(QFileInfo(SettingsFile).isDir());
}

// Opening the screen runs no combo handler, so the interval's enabled state changes only when the
// user picks a mode, and it stays as the user left it.
TEST_F(ConfigScreen, PhotoIntervalFollowsTheModeOnlyOnceTheUserChangesIt)
{
    StartWith([](TSettings& s) { s.PhotoRepeatMode = 1; });
    ASSERT_TRUE(Show([&] {
        EXPECT_EQ(config_.cbPhotoRepeatMode->currentIndex(), 0);
        EXPECT_TRUE(config_.edNumSecond->isEnabled()) << "first opening: as the window was made";
        Pick(config_.cbPhotoRepeatMode, 0);
        // Index 0 disables the interval field and index 2 enables it again.
        EXPECT_FALSE(config_.edNumSecond->isEnabled());
        Pick(config_.cbPhotoRepeatMode, 2);
        EXPECT_TRUE(config_.edNumSecond->isEnabled());
        Pick(config_.cbPhotoRepeatMode, 0);
        config_.PressKey(27);
    }));
    // Filling the screen runs no combo handler: the state the user left stays.
    ASSERT_TRUE(Show([&] {
        EXPECT_FALSE(config_.edNumSecond->isEnabled());
        config_.PressKey(27);
    }));
}

// The album art placement and the slide effect enable, disable and clear the boxes that depend on
// them, and the save stores the cleared values.
TEST_F(ConfigScreen, AlbumArtPlacementAndSlideEffectSwitchTheirDependents)
{
    StartWith([](TSettings& s) {
        s.AlbumArtMode = 3;
        s.Reflection = FlagOn;
        s.ShowFolderBackground = FlagOn;
        s.PhotoSlideEffect = FlagOn;
        s.OriginalSizePhoto = FlagOff;
    });
    ASSERT_TRUE(Show([&] {
        EXPECT_TRUE(config_.ckbReflection->isChecked());
        EXPECT_TRUE(config_.ckbShowBackgroundPlaying->isChecked());
        EXPECT_FALSE(config_.ckbOriginalSizePhoto->isEnabled()) << "slide effect on";

        // Index 0 disables reflection, folder background and the background folder field, and
        // clears both boxes.
        Pick(config_.cbTypeAlbumArt, 0);
        for (QWidget* w : { static_cast<QWidget*>(config_.ckbReflection), static_cast<QWidget*>(config_.ckbShowBackgroundPlaying),
                            static_cast<QWidget*>(config_.edBackgroundImageFolder) })
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(config_.ckbReflection->isChecked());
        EXPECT_FALSE(config_.ckbShowBackgroundPlaying->isChecked());

        // Index 2 enables them again, but they stay unchecked.
        Pick(config_.cbTypeAlbumArt, 2);
        EXPECT_TRUE(config_.ckbReflection->isEnabled());
        EXPECT_TRUE(config_.ckbShowBackgroundPlaying->isEnabled());
        EXPECT_TRUE(config_.edBackgroundImageFolder->isEnabled());
        EXPECT_FALSE(config_.ckbReflection->isChecked());
        EXPECT_FALSE(config_.ckbShowBackgroundPlaying->isChecked());

        config_.ckbReflection->setChecked(true);
        // Turning album art off disables the placement combo and reflection and clears reflection.
        config_.ckbShowAlbumArt->setChecked(false);
        EXPECT_FALSE(config_.cbTypeAlbumArt->isEnabled());
        EXPECT_FALSE(config_.ckbReflection->isEnabled());
        EXPECT_FALSE(config_.ckbReflection->isChecked());
        config_.ckbShowAlbumArt->setChecked(true);
        EXPECT_TRUE(config_.cbTypeAlbumArt->isEnabled());
        EXPECT_TRUE(config_.ckbReflection->isEnabled());

        config_.ckbPhotoSlideEffect->setChecked(false);
        EXPECT_TRUE(config_.ckbOriginalSizePhoto->isEnabled());
        config_.ckbOriginalSizePhoto->setChecked(true);
        // Turning the slide effect on disables and clears original size.
        config_.ckbPhotoSlideEffect->setChecked(true);
        EXPECT_FALSE(config_.ckbOriginalSizePhoto->isEnabled());
        EXPECT_FALSE(config_.ckbOriginalSizePhoto->isChecked());
        config_.sbtnSaveClick();
    }));
    const TSettings s = FileRecord();
    // AlbumArtMode 3 is index 2, the last pick, and each cleared box is stored off.
    EXPECT_EQ(s.AlbumArtMode, 3);
    EXPECT_EQ(s.Reflection, FlagOff);
    EXPECT_EQ(s.ShowFolderBackground, FlagOff);
    EXPECT_EQ(s.OriginalSizePhoto, FlagOff);
}

// When loading, each checkbox handler runs as its field is filled, so a field filled later can
// still show checked even while an earlier one disables it.
TEST_F(ConfigScreen, LoadingRunsTheCheckBoxHandlersInFieldOrder)
{
    // Album art off disables its placement, yet a stored reflection is loaded
    // after that and shows; slide effect on disables original size, which is
    // loaded after it.
    StartWith([](TSettings& s) {
        s.ShowAlbumArt = FlagOff;
        s.Reflection = FlagOn;
        s.PhotoSlideEffect = FlagOn;
        s.OriginalSizePhoto = FlagOn;
    });
    ASSERT_TRUE(Show([&] {
        EXPECT_FALSE(config_.cbTypeAlbumArt->isEnabled());
        EXPECT_FALSE(config_.ckbReflection->isEnabled());
        EXPECT_TRUE(config_.ckbReflection->isChecked());
        EXPECT_FALSE(config_.ckbOriginalSizePhoto->isEnabled());
        EXPECT_TRUE(config_.ckbOriginalSizePhoto->isChecked());
        // The monitor label and the version text are fixed strings.
        EXPECT_EQ(config_.lbBasicMonitorInfo->text(), U("(기본 모니터는 1번입니다)"));
        EXPECT_EQ(config_.lbVersion->text(), "V1.0.1.29");
        config_.PressKey(27);
    }));
}

// The remote's Back leaves the colour dialog as Escape does, choosing nothing.
TEST_F(ConfigScreen, BackClosesTheColourDialogWithoutAChoice)
{
    // With red in the lowest byte, 0x00FF0000 is pure blue.
    StartWith([](TSettings& s) { s.MenuColor = 0x00FF0000; });
    bool wasOpen = false;
    ASSERT_TRUE(Show([&] {
        // The timer is set before the click because sbtnSelectMenuColorClick blocks in the
        // dialog's own loop, where the timer then fires.
        QTimer::singleShot(0, &config_, [&] {
            QColorDialog* dialog = config_.ColorDialog1;
            wasOpen = dialog->isVisible();
            dialog->setCurrentColor(Qt::green);
            // Back goes to the focused widget when there is one, otherwise to the dialog itself.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
            QApplication::sendEvent(target, &back);
            // Should Back not close it, the test ends instead of hanging.
            QTimer::singleShot(2000, dialog, [dialog] {
                if (dialog->isVisible())
                    dialog->accept();
            });
        });
        config_.sbtnSelectMenuColorClick();
        config_.sbtnSaveClick();
    }));
    EXPECT_TRUE(wasOpen);
    // The stored colour is still the blue from the start record.
    EXPECT_EQ(FileRecord().MenuColor, 0x00FF0000u) << "the green on the dialog was not chosen";
}

// A single colour dialog serves both buttons and opens on the colour chosen last, whichever button
// chose it; a rejected dialog changes nothing.
TEST_F(ConfigScreen, OneColourDialogOpensOnTheColourChosenLast)
{
    StartWith([](TSettings&) {});
    QColor offered[3];
    ASSERT_TRUE(Show([&] {
        const auto answer = [&](QColor* seen, std::optional<QColor> choose) {
            // config is captured by reference and seen and choose by copy, because the timer fires
            // after answer has returned.
            QTimer::singleShot(0, &config_, [&config = config_, seen, choose] {
                QColorDialog* dialog = config.ColorDialog1;
                EXPECT_TRUE(dialog->isVisible());
                *seen = dialog->currentColor();
                if (choose) {
                    dialog->setCurrentColor(*choose);
                    // accept is invoked by name through the meta-object system.
                    QMetaObject::invokeMethod(dialog, "accept");
                } else {
                    dialog->reject();
                }
            });
        };
        answer(&offered[0], QColor(Qt::red));
        config_.sbtnSelectMenuColorClick();
        answer(&offered[1], QColor(0x12, 0x34, 0x56));
        config_.sbtnSelectFontColorClick();
        answer(&offered[2], std::nullopt);
        config_.sbtnSelectMenuColorClick();
        config_.sbtnSaveClick();
    }));
    // The font dialog opened on the menu's red, and the second menu opening opened on the font
    // colour 0x123456.
    EXPECT_EQ(offered[1], QColor(Qt::red));
    EXPECT_EQ(offered[2], QColor(0x12, 0x34, 0x56));
    const TSettings s = FileRecord();
    // Red is stored as 0x000000FF, and the rejected third dialog left it in place.
    EXPECT_EQ(s.MenuColor, 0x000000FFu) << "red, and a cancelled dialog changed nothing";
    // Colour 0x12,0x34,0x56 is stored with red lowest, as 0x00563412.
    EXPECT_EQ(s.FontColor, 0x00563412u);
}

// Each folder button opens the browser with its own title; Escape keeps the typed text, and
// choosing a row puts the chosen folder with a trailing slash into the field.
TEST_F(ConfigScreen, FolderButtonsAskWithTheirTitlesAndACancelKeepsTheText)
{
    struct Case {
        const char* title;
        // Member pointers let one loop drive the four pairs of button and field.
        QPushButton* TfrmConfig::*button;
        QLineEdit* TfrmConfig::*edit;
    };
    const Case cases[] = {
        { "비디오 폴더를 선택하세요", &TfrmConfig::sbtnSelectVideoFolder, &TfrmConfig::edVideoFolder },
        { "음악 폴더를 선택하세요", &TfrmConfig::sbtnSelectAudioFolder, &TfrmConfig::edAudioFolder },
        { "사진 폴더를 선택하세요", &TfrmConfig::sbtnSelectPhotoFolder, &TfrmConfig::edPhotoFolder },
        { "배경 이미지 폴더를 선택하세요", &TfrmConfig::sbtnSelectBackgroundPlaying, &TfrmConfig::edBackgroundImageFolder },
    };
    ASSERT_TRUE(QDir().mkpath(dir_.path() + U("/고른 폴더")));
    const QString chosen = dir_.path() + U("/고른 폴더/");
    // AlbumArtMode 3 is index 2, which keeps the background folder button enabled; index 0 would
    // disable it.
    StartWith([](TSettings& s) { s.AlbumArtMode = 3; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QString titleOnCancel, titleOnChoice, afterCancel, afterChoice;
        ASSERT_TRUE(Show([&] {
            (config_.*c.edit)->setText("/before");
            // An empty row makes AnswerBrowser press Escape.
            AnswerBrowser({}, {}, &titleOnCancel);
            (config_.*c.button)->click();
            afterCancel = (config_.*c.edit)->text();
            // The browser lists folders as "[ name ]", and that row is chosen with Enter.
            AnswerBrowser(dir_.path(), U("[ 고른 폴더 ]"), &titleOnChoice);
            (config_.*c.button)->click();
            afterChoice = (config_.*c.edit)->text();
            config_.PressKey(27);
        }));
        EXPECT_EQ(titleOnCancel, U(c.title));
        EXPECT_EQ(titleOnChoice, U(c.title));
        EXPECT_EQ(afterCancel, "/before");
        EXPECT_EQ(afterChoice, chosen);
    }
}

// A folder the settings file cannot hold is refused both from the browser and when typed, with a
// notice each time and nothing saved.
TEST_F(ConfigScreen, AFolderTheSettingsFileCannotHoldIsRefusedWhereverItComesFrom)
{
    const QString accented = QString::fromUtf8("Beyoncé");
    // Each syllable takes two bytes, so a level is 120 bytes; three levels and their slashes come
    // to 363 bytes, far past the field's 250.
    const QString level = QString(60, QChar(0xC74C)); // 음 x 60: each level a valid file name
    const QString deep = dir_.path() + "/" + level + "/" + level;
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/" + accented));
    ASSERT_TRUE(QDir().mkpath(deep + "/" + level));
    const struct {
        const char* name;
        QString parent;
        QString row;
    } cases[] = {
        { "accent", dir_.path(), accented },
        { "longer than 250 bytes", deep, level },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith([](TSettings& s) { s.AudioFolder.Set(QStringLiteral("/old/music")); });
        const QByteArray before = FileBytes();
        const int noticesBefore = notices_.Count();
        QString title, afterBrowser;
        bool stillOpen = false;
        ASSERT_TRUE(Show([&] {
            // A refused choice in the browser leaves the field's previous folder in place.
            AnswerBrowser(c.parent, "[ " + c.row + " ]", &title);
            config_.sbtnSelectAudioFolder->click();
            afterBrowser = config_.edAudioFolder->text();
            // Typed in by hand instead, it is refused at the save.
            config_.edAudioFolder->setText(c.parent + "/" + c.row);
            config_.sbtnSaveClick();
            stillOpen = config_.isVisible();
            config_.PressKey(27);
        }));
        EXPECT_EQ(afterBrowser, "/old/music") << "the previous folder stays";
        EXPECT_TRUE(stillOpen);
        // Exactly two new notices: one from the browser choice and one from the save of the typed
        // text.
        ASSERT_EQ(notices_.Count(), noticesBefore + 2);
        for (int i = noticesBefore; i < notices_.Count(); ++i)
            EXPECT_EQ(notices_.Notices()[size_t(i)].shownMessage, U("이 폴더 이름은 설정 파일에 저장할 수 없습니다"));
        EXPECT_FALSE(SettingsSaved);
        EXPECT_EQ(FileBytes(), before);
        // Neither refusal reached memory or the file.
        EXPECT_EQ(Settings.AudioFolder.Get(), "/old/music");
    }
}

} // namespace
