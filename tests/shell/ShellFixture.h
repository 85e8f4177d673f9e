#pragma once
// A main screen with the dialogs it opens, and a script that answers those
// dialogs as they appear.
#include "dialogs/touch_Message.h"
#include "dialogs/touch_MultiOptions.h"
#include "dialogs/touch_TwoOptions.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
class DialogScript {
public:
    explicit DialogScript(std::vector<toolkit::Form*> watched) : watched_(std::move(watched)) {}

    // Runs `run`; returns how many of the expected dialogs were answered.
    int Run(std::vector<Expected> expected, const std::function<void()>& run)
    {
        expected_ = std::move(expected);
        next_ = 0;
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

private:
    void Poll()
    {
        for (toolkit::Form* f : watched_) {
            if (!f->IsShowingModal() || !f->isVisible())
                continue;
            if (next_ < expected_.size() && expected_[next_].form == f) {
                Expected& e = expected_[next_++];
                if (e.look)
                    e.look();
                e.answer();
            } else {
                unexpected_.push_back(f);
                f->PressKey(27);
            }
            return;
        }
    }

    std::vector<toolkit::Form*> watched_;
    std::vector<Expected> expected_;
    size_t next_ = 0;
    std::vector<toolkit::Form*> unexpected_;
};

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        frmMultiOptions = &menu_;
        frm2Options = &question_;
        frmTouchMsg = &message_;
    }
    void TearDown() override
    {
        frmMultiOptions = nullptr;
        frm2Options = nullptr;
        frmTouchMsg = nullptr;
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

    DialogScript Script() { return DialogScript({ &menu_, &question_, &message_ }); }

    QTemporaryDir dir_;
    TfrmMultiOptions menu_;
    Tfrm2Options question_;
    TfrmTouchMsg message_;
};
