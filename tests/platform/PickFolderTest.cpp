#include "platform/Shell.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the folder dialog once it is up, as the user would.
void WhenDialogShows(const std::function<void(QFileDialog&)>& answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start(10);
}

} // namespace

TEST(PickFolder, FoldersOnlyAndEmptyWhenCancelled)
{
    QTemporaryDir dir;
    bool foldersOnly = false;
    QString shownTitle;
    WhenDialogShows([&](QFileDialog& d) {
        foldersOnly = d.fileMode() == QFileDialog::Directory && d.testOption(QFileDialog::ShowDirsOnly);
        shownTitle = d.windowTitle();
        d.reject();
    });
    EXPECT_EQ(PickFolder(QString::fromUtf8("음악 폴더를 선택하세요")), QString());
    EXPECT_TRUE(foldersOnly);
    EXPECT_EQ(shownTitle, QString::fromUtf8("음악 폴더를 선택하세요"));

    WhenDialogShows([&](QFileDialog& d) {
        // With nothing selected, OK chooses the folder that is open; selecting
        // an entry instead races the dialog's background folder listing.
        d.setDirectory(dir.path());
        static_cast<QDialog&>(d).accept(); // as the OK button would
    });
    EXPECT_EQ(PickFolder(QStringLiteral("choose")), dir.path());
}
