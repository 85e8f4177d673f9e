#include "photos/loading/PhotoLookAhead.h"

#include <pthread.h>

namespace photos {

PhotoLookAhead::~PhotoLookAhead()
{
    {
        std::lock_guard guard(lock_);
        quit_ = true;
        pending_.reset();
    }
    cancel_ = true;
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

const PhotoLookAhead::Entry* PhotoLookAhead::Find(const Key& key) const
{
    for (const Entry& e : kept_) {
        if (e.key == key)
            return &e;
    }
    return nullptr;
}

void PhotoLookAhead::Keep(Entry entry)
{
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->key == entry.key) {
            kept_.erase(it);
            break;
        }
    }
    kept_.push_back(std::move(entry));
    while (kept_.size() > kKept)
        kept_.pop_front();
}

void PhotoLookAhead::Prefetch(const QString& path, const PhotoRequest& request)
{
    Key key { path, request };
    {
        std::lock_guard guard(lock_);
        if (Find(key) || running_ == key)
            return;
        pending_ = std::move(key);
        if (!worker_.joinable())
            worker_ = std::thread([this] { Work(); });
    }
    wake_.notify_one();
}

bool PhotoLookAhead::IsReady(const QString& path, const PhotoRequest& request) const
{
    std::lock_guard guard(lock_);
    return Find(Key { path, request }) != nullptr;
}

DecodedPhoto PhotoLookAhead::Take(const QString& path, const PhotoRequest& request)
{
    const Key key { path, request };
    {
        std::unique_lock guard(lock_);
        done_.wait(guard, [&] { return running_ != key; });
        if (const Entry* e = Find(key)) {
            DecodedPhoto photo = e->photo;
            // Used now: it is the last to be forgotten.
            Keep(Entry { key, photo });
            return photo;
        }
        if (pending_ == key)
            pending_.reset();
    }
    // Someone waits for this one: both cores.
    DecodedPhoto photo = DecodePhotoFile(path, request, nullptr, true);
    std::lock_guard guard(lock_);
    Keep(Entry { key, photo });
    return photo;
}

void PhotoLookAhead::WaitIdle()
{
    std::unique_lock guard(lock_);
    done_.wait(guard, [&] { return !pending_ && !running_; });
}

void PhotoLookAhead::Clear()
{
    std::unique_lock guard(lock_);
    pending_.reset();
    kept_.clear();
    cancel_ = true;
    done_.wait(guard, [&] { return !running_; });
    cancel_ = false;
}

void PhotoLookAhead::Work()
{
    pthread_setname_np(pthread_self(), "photo look-ahead");
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [&] { return quit_ || pending_; });
        if (quit_)
            return;
        running_ = std::move(*pending_);
        pending_.reset();
        const Key key = *running_;
        guard.unlock();
        DecodedPhoto photo = DecodePhotoFile(key.path, key.request, &cancel_);
        guard.lock();
        if (!photo.cancelled)
            Keep(Entry { key, std::move(photo) });
        running_.reset();
        done_.notify_all();
    }
}

} // namespace photos
