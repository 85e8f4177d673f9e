#pragma once
#include "photos/loading/PhotoDecoder.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace photos {

// Decodes the photo that will probably be shown next on a worker thread
// while the current one shows, and keeps the last few decoded photos, so
// that a slide change, or a step back, does not wait for a decoder.
class PhotoLookAhead {
public:
    PhotoLookAhead() = default;
    ~PhotoLookAhead();
    PhotoLookAhead(const PhotoLookAhead&) = delete;
    PhotoLookAhead& operator=(const PhotoLookAhead&) = delete;

    // Starts decoding on the worker unless the photo is ready or under way;
    // replaces an earlier request the worker has not begun.
    void Prefetch(const QString& path, const PhotoRequest& request);
    // The photo: at once when ready, after the worker when it is under way,
    // decoded on the calling thread otherwise.
    DecodedPhoto Take(const QString& path, const PhotoRequest& request);
    bool IsReady(const QString& path, const PhotoRequest& request) const;
    // Waits until the worker has nothing to do.
    void WaitIdle();
    // Forgets every decoded photo and stops the decode under way.
    void Clear();

    static constexpr std::size_t kKept = 3;

private:
    struct Key {
        QString path;
        PhotoRequest request;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        DecodedPhoto photo;
    };
    void Work();
    void Keep(Entry entry);                                  // caller holds lock_
    const Entry* Find(const Key& key) const;                 // caller holds lock_

    mutable std::mutex lock_;
    std::condition_variable wake_;   // the worker: a request or the end
    std::condition_variable done_;   // waiters: the worker finished one
    std::deque<Entry> kept_;         // protected by lock_; newest last
    std::optional<Key> pending_;     // protected by lock_
    std::optional<Key> running_;     // protected by lock_
    bool quit_ = false;              // protected by lock_
    std::atomic<bool> cancel_ { false };
    std::thread worker_;             // started with the first request
};

} // namespace photos
