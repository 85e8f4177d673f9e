// The look-ahead waits for a photo only so long: a decode stuck in its file
// (a disk that hangs) is given up, and the photos after it still come.
#include "photos/loading/PhotoLookAhead.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// A decoder over made-up files: "stuck" never comes until let go, every
// other path gives a one-pixel picture at once. Counts what it was asked.
class Files {
public:
    photos::DecodedPhoto Decode(const QString& path)
    {
        std::unique_lock guard(lock_);
        ++asked_[path];
        ++busy_;
        if (path == QLatin1String("stuck"))
            changed_.wait(guard, [&] { return released_; });
        --busy_;
        changed_.notify_all();
        photos::DecodedPhoto photo;
        photo.image = QImage(1, 1, QImage::Format_RGB32);
        return photo;
    }
    // Lets the stuck ones go and waits until no decode is inside.
    void Release()
    {
        std::unique_lock guard(lock_);
        released_ = true;
        changed_.notify_all();
        changed_.wait(guard, [&] { return busy_ == 0; });
    }
    int Asked(const QString& path)
    {
        std::lock_guard guard(lock_);
        return asked_[path];
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<QString, int> asked_;
    bool released_ = false;
    int busy_ = 0;
};

photos::PhotoLookAhead::Decoder Over(Files& files)
{
    return [&files](const QString& path, const photos::PhotoRequest&, const std::atomic<bool>*, bool) {
        return files.Decode(path);
    };
}

const photos::PhotoRequest kBox { { 8, 8 }, false };

} // namespace

TEST(PhotoLookAheadTest, APhotoThatDoesNotComeIsGivenUpAndTheNextOnesStillCome)
{
    Files files;
    QElapsedTimer took;
    {
        photos::PhotoLookAhead ahead(Over(files), 300ms);
        ahead.Prefetch("stuck", kBox);

        took.start();
        const photos::DecodedPhoto late = ahead.Take("stuck", kBox);
        EXPECT_TRUE(late.image.isNull());
        EXPECT_FALSE(late.error.isEmpty());
        EXPECT_GE(took.elapsed(), 250);
        EXPECT_LT(took.elapsed(), 2000);

        // A new worker takes the next photos while the old one is stuck.
        took.restart();
        ahead.Prefetch("b.jpg", kBox);
        EXPECT_FALSE(ahead.Take("b.jpg", kBox).image.isNull());
        EXPECT_FALSE(ahead.Take("c.jpg", kBox).image.isNull());
        EXPECT_LT(took.elapsed(), 1000);

        // Asked again, the stuck one is tried again and given up again.
        EXPECT_TRUE(ahead.Take("stuck", kBox).image.isNull());
        EXPECT_EQ(files.Asked("stuck"), 2);

        // Clearing and ending do not wait for a stuck worker either.
        ahead.Prefetch("stuck", kBox);
        took.restart();
        ahead.Clear();
        EXPECT_LT(took.elapsed(), 1000);
        EXPECT_FALSE(ahead.IsReady("b.jpg", kBox));
        EXPECT_FALSE(ahead.Take("d.jpg", kBox).image.isNull());
        ahead.Prefetch("stuck", kBox);
        took.restart();
    }
    EXPECT_LT(took.elapsed(), 1000);
    // The stuck workers finish on their own once their files come.
    files.Release();
    EXPECT_EQ(files.Asked("b.jpg"), 1);
}

TEST(PhotoLookAheadTest, APhotoAskedAheadIsTakenWithoutDecodingItAgain)
{
    Files files;
    photos::PhotoLookAhead ahead(Over(files), 5s);
    ahead.Prefetch("a.jpg", kBox);
    ahead.WaitIdle();
    EXPECT_TRUE(ahead.IsReady("a.jpg", kBox));
    EXPECT_FALSE(ahead.Take("a.jpg", kBox).image.isNull());
    EXPECT_FALSE(ahead.Take("a.jpg", kBox).image.isNull());
    EXPECT_EQ(files.Asked("a.jpg"), 1);
    // Only the last few are kept.
    for (const char* name : { "b", "c", "d", "e" })
        ahead.Take(name, kBox);
    EXPECT_FALSE(ahead.IsReady("a.jpg", kBox));
}
