#pragma once
#include <QPointer>
#include <QWidget>

// While it lives, a tag that cannot be read for an unexpected reason is
// reported to the user as an error notice over the given window.
class TagErrorNotice {
public:
    explicit TagErrorNotice(QWidget* parent);
    ~TagErrorNotice();
    TagErrorNotice(const TagErrorNotice&) = delete;
    TagErrorNotice& operator=(const TagErrorNotice&) = delete;
};
