#pragma once
// A settings screen and its font window over a real settings file in a
// fresh program folder.
#include "config/Config.h"
#include "config/HomeNetwork.h"
#include "config/SelectFont.h"
#include "dialogs/touch_FolderFiles.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"

#include "NoticeReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        InitAppPaths(dir_.path());
        config::LoadHomeNetwork(); // none yet in the fresh folder: the defaults
        frmSelectFont = &fontWindow_;
        frmTouchFolderFiles = &browser_;
    }
    void TearDown() override
    {
        frmSelectFont = nullptr;
        frmTouchFolderFiles = nullptr;
    }

    // Answers the folder browser once it shows: lists `folder` and chooses
    // its row `row` with Enter, or leaves with Escape when `row` is empty.
    // `title` receives the browser's title.
    void AnswerBrowser(const QString& folder, const QString& row, QString* title)
    {
        auto* poll = new QTimer(&config_);
        QObject::connect(poll, &QTimer::timeout, [this, poll, folder, row, title] {
            if (!browser_.IsShowingModal())
                return;
            poll->deleteLater();
            *title = FolderFiles.Title;
            if (row.isEmpty()) {
                browser_.PressKey(27);
                return;
            }
            browser_.ListFolder(folder);
            const auto& rows = browser_.Rows();
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].Text == row)
                    browser_.SelectRow(int(i));
            browser_.PressKey(13);
        });
        poll->start(5);
    }

    // Writes the record as the settings file and loads it, as the program
    // does at start.
    void StartWith(const TSettings& record)
    {
        ASSERT_TRUE(WriteSettings(record, SettingsFile));
        LoadSettings();
    }
    void StartWith(const std::function<void(TSettings&)>& change)
    {
        TSettings record {};
        SetDefaultSettings(record);
        change(record);
        StartWith(record);
    }

    QByteArray FileBytes() const
    {
        QFile f(SettingsFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TSettings FileRecord() const
    {
        TSettings record {};
        const QByteArray bytes = FileBytes();
        EXPECT_EQ(bytes.size(), qsizetype(sizeof record));
        if (bytes.size() == qsizetype(sizeof record))
            std::memcpy(&record, bytes.constData(), sizeof record);
        return record;
    }

    // Shows the screen as the main screen does; `inside` runs in its modal
    // loop and is expected to close it. False when it had to be closed by
    // the watchdog.
    bool Show(const std::function<void()>& inside)
    {
        SettingsSaved = false;
        MonitorHint = 1;
        bool closedInTime = true;
        QObject context;
        QTimer::singleShot(0, &context, inside);
        QTimer::singleShot(8000, &context, [&] {
            closedInTime = false;
            config_.Close();
        });
        config_.ShowModal();
        return closedInTime;
    }

    QTemporaryDir dir_;
    TfrmSelectFont fontWindow_;
    TfrmTouchFolderFiles browser_;
    TfrmConfig config_;
    NoticeReader notices_;
};
