#pragma once
// Stands in for the viewer in front of the program's notices: a real touch
// message dialog, put in place of the program's own, that is read each time
// it shows and then closed with Enter.
#include "dialogs/touch_Message.h"
#include "platform/VirtualKeys.h"

#include <QEvent>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <vector>

class NoticeReader : public QObject {
public:
    struct Notice {
        QString message;      // the record's
        QString reason;
        QString shownMessage; // the labels' captions as shown
        QString shownReason;  // empty when the reason line is hidden
        QRect geometry;       // the dialog's, on the desktop
        TTouchMSG record;
    };

    NoticeReader() : previous_(frmTouchMsg)
    {
        frmTouchMsg = &dialog_;
        dialog_.installEventFilter(this);
    }
    ~NoticeReader() override
    {
        dialog_.removeEventFilter(this);
        frmTouchMsg = previous_;
    }
    NoticeReader(const NoticeReader&) = delete;
    NoticeReader& operator=(const NoticeReader&) = delete;

    const std::vector<Notice>& Notices() const { return notices_; }
    int Count() const { return static_cast<int>(notices_.size()); }
    const Notice& Last() const { return notices_.back(); }
    QStringList Messages() const
    {
        QStringList all;
        for (const Notice& n : notices_)
            all << n.message;
        return all;
    }
    TfrmTouchMsg& Dialog() { return dialog_; }
    // Leaves the next notice open until the test closes it.
    void KeepOpen(bool keep) { keepOpen_ = keep; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The dialog lays itself out right after it shows; read it then.
        if (watched == &dialog_ && e->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { Read(); });
        return false;
    }

private:
    void Read()
    {
        if (!dialog_.IsShowingModal())
            return;
        notices_.push_back({ TouchMsg.Message, TouchMsg.Reason, dialog_.sLabelFXMsg->Caption(),
                             dialog_.sLabelFXReason->isVisible() ? dialog_.sLabelFXReason->Caption() : QString(),
                             dialog_.geometry(), TouchMsg });
        if (!keepOpen_)
            dialog_.PressKey(vk::Return);
    }

    TfrmTouchMsg dialog_;
    TfrmTouchMsg* previous_;
    std::vector<Notice> notices_;
    bool keepOpen_ = false;
};
