/*
 * Diverts all Qt messages through a static handler to the most recently constructed instance. It
 * keeps only lines whose category name equals its own, and does not pass messages on to the
 * previous handler. Destruction reinstalls the handler found at construction.
 */
#pragma once
#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Collects the log lines of one category while it lives (from any thread).
class LogCapture {
public:
    explicit LogCapture(const char* Category) : category_(Category)
    {
        current_ = this;
        previous_ = qInstallMessageHandler(&Handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QStringList Lines() const
    {
        std::lock_guard lock(lock_);
        return lines_;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext& Context, const QString& Text)
    {
        LogCapture* self = current_;
        // Compares category names by content. Messages without a category are ignored.
        if (!self || !Context.category || self->category_ != Context.category)
            return;
        std::lock_guard lock(self->lock_);
        self->lines_ << Text;
    }
    static inline LogCapture* current_ = nullptr;
    QByteArray category_;
    QtMessageHandler previous_ = nullptr;
    mutable std::mutex lock_;
    QStringList lines_;
};
