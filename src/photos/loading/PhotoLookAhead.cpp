/*
 * Runs a single worker thread that decodes the photos named by Prefetch and Take and keeps the
 * last kKept results. Caller and worker talk only through Shared: `pending` is one slot that a
 * newer request overwrites, `running` is the key being decoded with the lock released, and `kept`
 * acts as a small most-recently-used list. Take waits on `done` with a time limit. When that limit
 * runs out, Abandon detaches the worker along with its own Shared and puts in a fresh Shared that
 * carries the decoded photos over. The next request then starts a new worker.
 */
#include "photos/loading/PhotoLookAhead.h"

#include <pthread.h>

namespace photos {

// No thread starts here; StartWorker runs on the first Prefetch or Take.
PhotoLookAhead::PhotoLookAhead(Decoder decoder, std::chrono::milliseconds longestWait)
    : decoder_(std::move(decoder)), longestWait_(longestWait), shared_(std::make_shared<Shared>())
{
}

PhotoLookAhead::~PhotoLookAhead() { Stop(); }

const PhotoLookAhead::Entry* PhotoLookAhead::Shared::Find(const Key& key) const
{
    // A linear scan, which is enough for at most kKept entries.
    for (const Entry& e : kept) {
        if (e.key == key)
            return &e;
    }
    return nullptr;
}

void PhotoLookAhead::Shared::Keep(Entry entry)
{
    // Any older entry with the same key is dropped first, so each key appears once and a kept
    // photo that is used again moves to the newest end.
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->key == entry.key) {
            kept.erase(it);
            break;
        }
    }
    kept.push_back(std::move(entry));
    while (kept.size() > kKept)
        kept.pop_front();
}

void PhotoLookAhead::StartWorker()
{
    // The thread gets its own copy of the Shared pointer and of the decoder, so it never touches
    // this object, which may be gone or have moved to a fresh Shared by then.
    if (!thread_.joinable())
        thread_ = std::thread(&PhotoLookAhead::Work, shared_, decoder_);
}

void PhotoLookAhead::Prefetch(const QString& path, const PhotoRequest& request)
{
    Key key { path, request };
    {
        std::lock_guard guard(shared_->lock);
        // A key that is already kept or being decoded is not queued a second time.
        if (shared_->Find(key) || shared_->running == key)
            return;
        // Overwrites any request the worker has not started yet; only the latest one counts.
        shared_->pending = std::move(key);
        shared_->pendingWaited = false;
        StartWorker();
    }
    // Notified after the lock is released, so the worker does not wake only to block on the lock
    // again.
    shared_->wake.notify_one();
}

bool PhotoLookAhead::IsReady(const QString& path, const PhotoRequest& request) const
{
    std::lock_guard guard(shared_->lock);
    return shared_->Find(Key { path, request }) != nullptr;
}

DecodedPhoto PhotoLookAhead::Take(const QString& path, const PhotoRequest& request)
{
    const Key key { path, request };
    std::unique_lock guard(shared_->lock);
    Shared& s = *shared_;
    if (s.running != key && !s.Find(key)) {
        // Before whatever was asked ahead, which is stopped: someone waits
        // for this one, so it may use both cores.
        if (s.running)
            s.cancel = true;
        s.pending = key;
        s.pendingWaited = true;
        StartWorker();
        s.wake.notify_one();
    }
    // True once the key is neither running nor pending, whether it was kept, failed, cancelled or
    // replaced by a later request. False when longestWait_ ran out first.
    const bool came = s.done.wait_for(guard, longestWait_, [&] { return s.running != key && s.pending != key; });
    // Looked up even after a timeout, in case the photo arrived just as the wait ended.
    if (const Entry* e = s.Find(key)) {
        DecodedPhoto photo = e->photo;
        // Used now: it is the last to be forgotten.
        s.Keep(Entry { key, photo });
        return photo;
    }
    DecodedPhoto late;
    // Woken but not kept means the decode was cancelled, by Clear or by a Take for another photo,
    // or its request was replaced before it began.
    late.error = came ? QStringLiteral("the decode was stopped") : QStringLiteral("the file did not come in time");
    if (!came) {
        if (s.pending == key)
            s.pending.reset();
        // Whatever the worker holds has had all that time.
        if (s.running)
            Abandon(guard);
    }
    return late;
}

void PhotoLookAhead::WaitIdle()
{
    std::unique_lock guard(shared_->lock);
    Shared& s = *shared_;
    // Has no time limit, unlike Take, Clear and Stop.
    s.done.wait(guard, [&] { return !s.pending && !s.running; });
}

void PhotoLookAhead::Clear()
{
    std::unique_lock guard(shared_->lock);
    Shared& s = *shared_;
    s.pending.reset();
    s.kept.clear();
    // Tells a decode under way to stop between rows; its result will then be marked cancelled and
    // dropped.
    s.cancel = true;
    // A decode stops between two rows; one that does not is stuck in its
    // file and is left behind rather than waited for.
    if (!s.done.wait_for(guard, kStopWait, [&] { return !s.running; }))
        Abandon(guard);
    // Goes through shared_ and not `s`, because Abandon may have replaced the Shared; this resets
    // the cancel flag of whichever Shared is current now.
    shared_->cancel = false;
}

void PhotoLookAhead::Abandon(std::unique_lock<std::mutex>& guard)
{
    // Held while the old Shared is changed, so the work below never depends on whether the worker
    // still holds its share.
    const std::shared_ptr<Shared> stuck = shared_;
    auto fresh = std::make_shared<Shared>();
    // The photos decoded so far stay available to the new worker.
    fresh->kept = std::move(stuck->kept);
    // `quit` makes the stuck worker exit once its decode returns, and its result is not kept.
    stuck->quit = true;
    stuck->pending.reset();
    stuck->cancel = true;
    stuck->wake.notify_all();
    // The stuck thread holds its own share and touches nothing else.
    if (thread_.joinable())
        thread_.detach();
    // The old lock is released before shared_ is replaced, and the new lock is taken afterwards,
    // as the declaration promises the caller.
    guard.unlock();
    shared_ = std::move(fresh);
    guard = std::unique_lock(shared_->lock);
}

void PhotoLookAhead::Stop()
{
    std::unique_lock guard(shared_->lock);
    Shared& s = *shared_;
    s.quit = true;
    s.pending.reset();
    s.cancel = true;
    s.wake.notify_all();
    // Waits for the worker to mark itself exited, at most kStopWait; the second test covers the
    // case where no worker was ever started.
    const bool ended = s.done.wait_for(guard, kStopWait, [&] { return s.exited || !thread_.joinable(); });
    guard.unlock();
    if (!thread_.joinable())
        return;
    // Join only when the worker has exited; otherwise it is detached, so destruction never waits
    // longer than kStopWait.
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

void PhotoLookAhead::Work(std::shared_ptr<Shared> shared, Decoder decoder)
{
    pthread_setname_np(pthread_self(), "photo look-ahead");
    Shared& s = *shared;
    std::unique_lock guard(s.lock);
    for (;;) {
        // `quit` is checked before `pending`, so a stop wins over a queued request.
        s.wake.wait(guard, [&] { return s.quit || s.pending; });
        if (s.quit)
            break;
        // The pending request moves to `running` while the lock is still held, so Prefetch and
        // Take never see it in neither slot.
        s.running = std::move(*s.pending);
        s.pending.reset();
        // A cancel left over from an earlier decode must not stop this one.
        s.cancel = false;
        // Reads and clears the flag in one step, so it applies only to this request.
        const bool waited = std::exchange(s.pendingWaited, false);
        const Key key = *s.running;
        // The decoder runs without the lock, so Take, Prefetch and IsReady do not block behind a
        // decode.
        guard.unlock();
        DecodedPhoto photo = decoder(key.path, key.request, &s.cancel, waited);
        guard.lock();
        // A cancelled photo, or one decoded after Stop or Abandon set quit, is dropped.
        if (!photo.cancelled && !s.quit)
            s.Keep(Entry { key, std::move(photo) });
        s.running.reset();
        s.done.notify_all();
    }
    // Lets Stop tell a finished thread, which it joins, from a stuck one.
    s.exited = true;
    s.done.notify_all();
}

} // namespace photos
