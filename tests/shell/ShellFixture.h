#pragma once
// A main screen with the dialogs it opens, and a script that answers those
// dialogs as they appear.
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_Message.h"
#include "dialogs/touch_MultiOptions.h"
#include "dialogs/touch_TwoOptions.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One dialog the script expects: when `form` shows, `look` runs (reading the
// dialog's record), then `answer` closes it.
struct Expected {
    toolkit::Form* form;
    std::function<void()> look;
    std::function<void()> answer;
};

// Answers the expected dialogs in order while `run` executes. Returns the
// forms that showed beyond the script (each closed with Escape), so a test
// sees a dialog that should not have come.
class DialogScript : public QObject {
public:
    explicit DialogScript(std::vector<toolkit::Form*> watched) : watched_(std::move(watched))
    {
        for (toolkit::Form* f : watched_)
            f->installEventFilter(this);
    }
    ~DialogScript() override
    {
        for (toolkit::Form* f : watched_)
            f->removeEventFilter(this);
    }

    // Runs `run`; returns how many of the expected dialogs were answered.
    int Run(std::vector<Expected> expected, const std::function<void()>& run)
    {
        expected_ = std::move(expected);
        next_ = 0;
        answered_.clear();
        unexpected_.clear();
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] { Poll(); });
        poll.start();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "a dialog stayed open";
            for (toolkit::Form* f : watched_)
                if (f->IsShowingModal())
                    f->Close();
        });
        watchdog.start(8000);
        run();
        return next_;
    }

    const std::vector<toolkit::Form*>& Unexpected() const { return unexpected_; }

protected:
    // A form shows anew once it has been hidden, however soon it comes back.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            answered_.erase(static_cast<toolkit::Form*>(watched));
        return false;
    }

private:
    void Poll()
    {
        for (toolkit::Form* f : watched_) {
            if (!f->IsShowingModal() || !f->isVisible() || answered_.count(f))
                continue;
            answered_.insert(f);
            std::function<void()> answer = [f] { f->PressKey(27); };
            if (next_ < expected_.size() && expected_[next_].form == f) {
                Expected& e = expected_[next_++];
                if (e.look)
                    e.look();
                answer = e.answer;
            } else {
                unexpected_.push_back(f);
            }
            // Outside this timer's call: the answer may open a dialog of its
            // own, which the next polls must be able to see.
            QTimer::singleShot(0, f, answer);
            return;
        }
    }

    std::vector<toolkit::Form*> watched_;
    std::vector<Expected> expected_;
    size_t next_ = 0;
    std::vector<toolkit::Form*> unexpected_;
    std::set<toolkit::Form*> answered_;
};

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        frmMultiOptions = &menu_;
        frm2Options = &question_;
        frmTouchMsg = &message_;
        frmTouchFolderFiles = &browser_;
    }
    void TearDown() override
    {
        frmMultiOptions = nullptr;
        frm2Options = nullptr;
        frmTouchMsg = nullptr;
        frmTouchFolderFiles = nullptr;
        MonitorTable[2] = {};
    }

    QString SettingsPath() const { return dir_.path() + "/Kivora.ini"; }

    // A main screen over a 1920 x 1080 start monitor, its settings the
    // defaults with the given change.
    std::unique_ptr<TfrmKivora> Create(const std::function<void(TSettings&)>& change = {})
    {
        TSettings record {};
        SetDefaultSettings(record);
        if (change)
            change(record);
        EXPECT_TRUE(WriteSettings(record, SettingsPath()));
        auto screen = std::make_unique<TfrmKivora>(dir_.path());
        MonitorTable[1] = { 1920, 1080, 1 };
        screen->FormActivate();
        return screen;
    }

    TSettings SavedSettings() const
    {
        TSettings record {};
        QFile f(SettingsPath());
        if (f.open(QIODevice::ReadOnly) && f.size() == qint64(sizeof record))
            f.read(reinterpret_cast<char*>(&record), sizeof record);
        return record;
    }

    // Answers: choose a menu row, answer the question, close the message.
    Expected MenuRow(int row, std::function<void()> look = {})
    {
        return { &menu_, std::move(look), [this, row] {
                    menu_.sLabelFXMouseDown(row);
                    menu_.sLabelFXMouseUp(row);
                } };
    }
    Expected MenuCancelled(std::function<void()> look = {})
    {
        return { &menu_, std::move(look), [this] { menu_.PressKey(27); } };
    }
    Expected Answer(int option, std::function<void()> look = {})
    {
        return { &question_, std::move(look), [this, option] {
                    if (option == 1) {
                        question_.sLabelFX1MouseDown();
                        question_.sLabelFX1MouseUp();
                    } else {
                        question_.sLabelFX2MouseDown();
                        question_.sLabelFX2MouseUp();
                    }
                } };
    }
    Expected Message(std::string* said)
    {
        return { &message_, [said] { *said = TouchMsg.Message.toStdString(); }, [this] { message_.PressKey(13); } };
    }

    // The browser lists `folder` and chooses the row showing `row` with Enter.
    Expected Browse(const QString& folder, const QString& row, std::function<void()> look = {})
    {
        return { &browser_, std::move(look), [this, folder, row] {
                    browser_.ListFolder(folder);
                    const auto& rows = browser_.Rows();
                    for (size_t i = 0; i < rows.size(); ++i)
                        if (rows[i].Text == row)
                            browser_.SelectRow(int(i));
                    browser_.PressKey(13);
                } };
    }

    DialogScript Script() { return DialogScript({ &menu_, &question_, &message_, &browser_ }); }

    QTemporaryDir dir_;
    TfrmMultiOptions menu_;
    Tfrm2Options question_;
    TfrmTouchMsg message_;
    TfrmTouchFolderFiles browser_;
};
