/*
 * Clicks the three link pictures on the settings screen while the http and https handlers of
 * QDesktopServices point at a local object, so no browser opens, and expects three distinct https
 * addresses.
 */
#include "ConfigFixture.h"

#include "toolkit/ImageBox.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Takes the addresses the program hands to the web browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    // QDesktopServices calls the handler through the method name "Open", so this must stay a slot
    // with this signature.
    void Open(const QUrl& url) { opened << url.toString(); }
};

using LinkPictures = ConfigFixture;

TEST_F(LinkPictures, EachPictureOpensItsOwnWebPage)
{
    BrowserStandIn browser;
    for (const char* scheme : { "http", "https" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "Open");
    StartWith([](TSettings&) {});
    ASSERT_TRUE(Show([&] {
        for (toolkit::TImageBox* picture : { config_.imgHomepage, config_.imgBlog, config_.imgFacebook }) {
            EXPECT_EQ(picture->cursor().shape(), Qt::PointingHandCursor);
            Q_EMIT picture->Clicked();
        }
        config_.PressKey(27);
    }));
    for (const char* scheme : { "http", "https" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(browser.opened.size(), 3);
    // removeDuplicates returns how many entries it removed, so 0 means all three addresses differ.
    EXPECT_EQ(browser.opened.removeDuplicates(), 0) << "three different pages";
    for (const QString& url : browser.opened)
        EXPECT_TRUE(url.startsWith("https://")) << url.toStdString();
}

} // namespace

#include "LinkPicturesTest.moc"
