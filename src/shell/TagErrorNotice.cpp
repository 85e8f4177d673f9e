#include "shell/TagErrorNotice.h"

#include "tags/ID3v2Tag.h"
#include "dialogs/TouchNotice.h"

#include <QCoreApplication>
#include <QThread>

TagErrorNotice::TagErrorNotice(QWidget* parent)
{
    tags::SetErrorNotice([window = QPointer<QWidget>(parent)](const QString&, const QString& message) {
        const auto show = [window, message] {
            dialogs::ShowTouchNotice(window, QString::fromUtf8("노래의 태그를 읽을 수 없습니다"), message);
        };
        // A notice is a window: a tag read off the UI thread hands it over.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            show();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), show, Qt::QueuedConnection);
    });
}

TagErrorNotice::~TagErrorNotice() { tags::SetErrorNotice({}); }
