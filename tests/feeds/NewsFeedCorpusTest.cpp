// Real feeds from public test suites, served from 127.0.0.1 and read as the
// screen reads them, against the titles another feed reader finds in them.
#include "feeds/NewsFeed.h"
#include "text/TextHelpers.h"

#include "LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString FeedReader = QStringLiteral("/usr/bin/python3");

QStringList CorpusFeeds()
{
    const QDir dir(QStringLiteral(KIVORA_CORPUS_DIR "/rss"));
    QStringList paths;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (file.fileName() != QLatin1String("SOURCES.txt"))
            paths << file.absoluteFilePath();
    }
    return paths;
}

// The other reader's titles per file; empty when it cannot run here.
QJsonObject OracleTitles(const QStringList& paths, QString& why)
{
    QProcess process;
    process.start(FeedReader, QStringList { QStringLiteral(KIVORA_TESTS_DIR "/feeds/feed_titles.py") } + paths);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        why = QString::fromUtf8(process.readAllStandardError()).left(400);
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// The screen's rule over the other reader's titles, blanks collapsed as the
// news reader collapses them.
QStringList OracleHeadlines(const QJsonArray& titles)
{
    QStringList lines;
    for (const QJsonValue& title : titles)
        lines << text::WrapTag(title.toString().simplified(), QStringLiteral("title"));
    return feeds::Headlines(lines);
}

QStringList AllTitles(const QStringList& lines)
{
    QStringList titles;
    for (const QString& line : lines)
        titles << text::TagValue(line, QStringLiteral("title"));
    return titles;
}

} // namespace

TEST(NewsFeedCorpus, HeadlinesAgreeWithAnotherFeedReader)
{
    const QStringList paths = CorpusFeeds();
    if (paths.isEmpty())
        GTEST_SKIP() << "no feed samples in " KIVORA_CORPUS_DIR "/rss";
    QString why;
    const QJsonObject oracle = OracleTitles(paths, why);
    if (oracle.isEmpty())
        GTEST_SKIP() << "python3-feedparser did not run: " << why.toStdString();

    testsupport::LocalHttpServer server;
    int agreeing = 0;
    // Most sample feeds have few titles the screen's rule keeps; every
    // title is compared as well, so that agreeing is more than both
    // showing nothing.
    int agreeingOnEveryTitle = 0;
    QStringList differing;
    for (const QString& path : paths) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray route = "/feed/" + QFileInfo(path).fileName().toUtf8().toPercentEncoding();
        // As most feed servers answer: the type, no charset.
        server.Serve(route, 200, "application/xml", file.readAll());

        QStringList lines;
        feeds::ReadNewsFeed(server.Url(QString::fromLatin1(route)), lines);
        const QJsonObject expected = oracle.value(path).toObject();
        const QJsonArray oracleTitles = expected.value(QStringLiteral("titles")).toArray();
        const QStringList ours = feeds::Headlines(lines);
        const QStringList theirs = OracleHeadlines(oracleTitles);
        QStringList allTheirs;
        for (const QJsonValue& title : oracleTitles) {
            if (!title.toString().simplified().isEmpty())
                allTheirs << title.toString().simplified();
        }
        if (AllTitles(lines) == allTheirs)
            ++agreeingOnEveryTitle;
        else
            std::printf("titles differ: %s\n    ours:   %s\n    theirs: %s\n", qPrintable(QFileInfo(path).fileName()),
                        qPrintable(AllTitles(lines).join(QStringLiteral(" | ")).left(600)),
                        qPrintable(allTheirs.join(QStringLiteral(" | ")).left(600)));
        if (ours == theirs)
            ++agreeing;
        else
            differing << QFileInfo(path).fileName() + QStringLiteral("\n    ours:   ") + ours.join(QStringLiteral(" | "))
                    + QStringLiteral("\n    theirs: ") + theirs.join(QStringLiteral(" | "));

        // A character lost in decoding is never ours alone.
        bool theirsHaveReplacement = false;
        for (const QJsonValue& title : oracleTitles)
            theirsHaveReplacement = theirsHaveReplacement || title.toString().contains(QChar(0xFFFD));
        if (!theirsHaveReplacement) {
            for (const QString& title : AllTitles(lines))
                EXPECT_FALSE(title.contains(QChar(0xFFFD))) << path.toStdString() << ": " << title.toStdString();
        }
    }
    for (const QString& feed : differing)
        std::printf("differs: %s\n", qPrintable(feed));
    std::printf("%d of %d feeds agree on the headlines, %d on every title\n", agreeing, int(paths.size()),
                agreeingOnEveryTitle);
    EXPECT_GE(agreeing * 100, int(paths.size()) * 95);
    EXPECT_GE(agreeingOnEveryTitle * 100, int(paths.size()) * 90);
}
