#include "shell/TagErrorNotice.h"

#include "tags/ID3v2Tag.h"
#include "toolkit/ErrorNotice.h"

#include <QCoreApplication>
#include <QThread>

TagErrorNotice::TagErrorNotice(QWidget* parent)
{
    tags::SetErrorNotice([window = QPointer<QWidget>(parent)](const QString& title, const QString& message) {
        const auto show = [window, title, message] { toolkit::ShowErrorNotice(window, title, message); };
        // A notice is a window: a tag read off the UI thread hands it over.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            show();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), show, Qt::QueuedConnection);
    });
}

TagErrorNotice::~TagErrorNotice() { tags::SetErrorNotice({}); }
