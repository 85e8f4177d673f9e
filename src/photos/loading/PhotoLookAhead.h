#pragma once
#include "photos/loading/PhotoDecoder.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace photos {

// Decodes the photo that will probably be shown next on a worker thread
// while the current one shows, and keeps the last few decoded photos, so
// that a slide change, or a step back, does not wait for a decoder.
//
// Every photo is decoded on the worker, and the UI thread never waits for
// it without a bound: a file that does not come (a disk that hangs) is
// given up, and the worker stuck on it is left to finish on its own while
// a new one takes the next photos.
class PhotoLookAhead {
public:
    using Decoder = std::function<DecodedPhoto(const QString& path, const PhotoRequest& request,
                                               const std::atomic<bool>* cancel, bool useSecondCore)>;

    // How long Take waits for a photo: far longer than the largest photo
    // allowed takes to read and decode.
    static constexpr std::chrono::milliseconds kLongestWait { 10000 };
    // How long a decode told to stop may take to notice.
    static constexpr std::chrono::milliseconds kStopWait { 300 };

    explicit PhotoLookAhead(Decoder decoder = &DecodePhotoFile, std::chrono::milliseconds longestWait = kLongestWait);
    ~PhotoLookAhead();
    PhotoLookAhead(const PhotoLookAhead&) = delete;
    PhotoLookAhead& operator=(const PhotoLookAhead&) = delete;

    // Starts decoding on the worker unless the photo is ready or under way;
    // replaces an earlier request the worker has not begun.
    void Prefetch(const QString& path, const PhotoRequest& request);
    // The photo: at once when ready, else as soon as the worker has it.
    // After the longest wait the photo is given up: no picture, an error
    // saying so, and a later Take of it tries again.
    DecodedPhoto Take(const QString& path, const PhotoRequest& request);
    bool IsReady(const QString& path, const PhotoRequest& request) const;
    // Waits until the worker has nothing to do (tests and tools).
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
    // What the caller and one worker thread share. It outlives the
    // look-ahead when the worker is stuck in a file.
    struct Shared {
        std::mutex lock;
        std::condition_variable wake;  // the worker: a request or the end
        std::condition_variable done;  // waiters: the worker finished one, or ended
        std::deque<Entry> kept;        // protected by lock; newest last
        std::optional<Key> pending;    // protected by lock
        bool pendingWaited = false;    // protected by lock: someone waits for it
        std::optional<Key> running;    // protected by lock
        bool quit = false;             // protected by lock
        bool exited = false;           // protected by lock
        std::atomic<bool> cancel { false };

        void Keep(Entry entry);                 // caller holds lock
        const Entry* Find(const Key& key) const; // caller holds lock
    };
    static void Work(std::shared_ptr<Shared> shared, Decoder decoder);
    // Starts the worker when there is none; caller holds shared_->lock.
    void StartWorker();
    // Leaves a stuck worker to itself, with its shared part, and makes way
    // for a new one that keeps the photos decoded so far; guard holds
    // shared_->lock and holds the new one's on return.
    void Abandon(std::unique_lock<std::mutex>& guard);
    // Tells the worker to end and waits a moment for it.
    void Stop();

    const Decoder decoder_;
    const std::chrono::milliseconds longestWait_;
    std::shared_ptr<Shared> shared_; // replaced only by the caller's thread
    std::thread thread_;
};

} // namespace photos
