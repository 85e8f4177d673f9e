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
    // Every URL passed to Open, in order; the logo test expects either no entry or exactly one
    // holding the maker's site.
    QList<QUrl> opened;
public Q_SLOTS:
    // Looked up by its name in setUrlHandler, so it must stay a slot; QDesktopServices calls it in
    // place of a browser.
    void Open(const QUrl& url) { opened << url; }
};

void Click(QWidget& w)
{
    // The widget's centre in its own coordinates; the global position is mapped from the same
    // point so both positions in the event agree.
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Sent synchronously, press then release, so a control that reacts on release or on a full
    // click has reacted before Click returns.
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
    // Run returns how many expected dialogs appeared; answering option 2 declines, and the title
    // is captured while the question is open.
    EXPECT_EQ(script.Run({ Answer(2, [&] { asked = TwoOps.Title; }) }, [&] { Click(*screen->sLabelFXOFF); }), 1);
    EXPECT_EQ(asked, QString::fromUtf8("나리온을 닫을까요?"));
    EXPECT_FALSE(screen->Ending());
}

TEST_F(ClickTest, TheLogoOpensTheMakersHomePageOnceThereIsOne)
{
    auto screen = Create();
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    Click(*screen->LogoImg);
    // Removed straight after the click so the recorder, which dies with this test, is not left as
    // the https handler.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // A stand-in address leads nowhere: the click does nothing until the
    // maker's real site is filled in.
    const QString site = QString::fromLatin1(shell::MakerHomePage);
    if (shell::IsPlaceholderSite(site)) {
        EXPECT_TRUE(recorder.opened.isEmpty());
    } else {
        ASSERT_EQ(recorder.opened.size(), 1);
        EXPECT_EQ(recorder.opened[0], QUrl(site));
    }
}

TEST(MakerSite, StandInAddressesAreTheReservedExampleDomain)
{
    struct Row {
        const char* url;
        bool placeholder;
    };
    const Row rows[] = {
        { "https://kivora.example/", true },      { "https://blog.kivora.example/rss", true },
        { "http://EXAMPLE/", true },              { " https://kivora.example ", true },
        { "https://kivora.co.kr/", false },       { "https://example.com/", false },
        { "https://www.example.org/", false },    { "https://kivora.example.com/", false },
    };
    // Rows show the check ignores letter case and surrounding blanks, and that a host which only
    // contains that label or has a further label after it does not count.
    for (const Row& r : rows)
        EXPECT_EQ(shell::IsPlaceholderSite(QString::fromLatin1(r.url)), r.placeholder) << r.url;
}

} // namespace

#include "ClickTest.moc"
