// The main screen's two clickable controls.
#include "ShellFixture.h"

#include "shell/MakerSite.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Stands in for the browser: records what the screen asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void Open(const QUrl& url) { opened << url; }
};

void Click(QWidget& w)
{
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
    QCoreApplication::sendEvent(&w, &release);
}

using ClickTest = ShellFixture;

TEST_F(ClickTest, TheOffLabelAsksWhetherToClose)
{
    auto screen = Create();
    ASSERT_TRUE(screen->sLabelFXOFF->isVisible());
    auto script = Script();
    QString asked;
    EXPECT_EQ(script.Run({ Answer(2, [&] { asked = TwoOps.Title; }) }, [&] { Click(*screen->sLabelFXOFF); }), 1);
    EXPECT_EQ(asked, QString::fromUtf8("나리온을 닫을까요?"));
    EXPECT_FALSE(screen->Ending());
}

TEST_F(ClickTest, TheLogoOpensTheMakersHomePage)
{
    auto screen = Create();
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    Click(*screen->LogoImg);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl(QString::fromLatin1(shell::MakerHomePage)));
}

} // namespace

#include "ClickTest.moc"
