#include "platform/io/Jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace platform {

struct JobHandle::State {
    std::function<void()> job;
    std::atomic<int> phase{0};  // 0 waiting, 1 running, 2 done
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable done;
};

bool JobHandle::IsCompleted() const { return state && state->phase.load() == 2; }

JobSystem::JobSystem(int workers) {
    if (workers < 0) {
        const int cpus = static_cast<int>(std::thread::hardware_concurrency());
        workers = std::clamp(cpus - 1, 1, 4);
    }
    for (int i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
}

JobSystem::~JobSystem() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (auto& t : threads) t.join();
    // Anything left is run here so no job is silently dropped.
    for (auto& s : pending) TryRun(s);
    for (std::size_t i = head; i < queue.size(); ++i) TryRun(queue[i]);
}

JobHandle JobSystem::Schedule(std::function<void()> job) {
    JobHandle h;
    std::lock_guard lock(mutex);
    // A finished job's state is used again once nothing else holds it, so a frame that schedules
    // the same few jobs every time asks the heap for nothing.
    for (std::size_t i = 0; i < spare.size(); ++i)
        if (spare[i].use_count() == 1) {
            h.state = std::move(spare[i]);
            spare[i] = std::move(spare.back());
            spare.pop_back();
            h.state->phase.store(0);
            h.state->error = nullptr;
            break;
        }
    if (!h.state) h.state = std::make_shared<JobHandle::State>();
    h.state->job = std::move(job);
    pending.push_back(h.state);
    return h;
}

void JobSystem::Flush() {
    {
        std::lock_guard lock(mutex);
        for (auto& s : pending) queue.push_back(std::move(s));
        pending.clear();
    }
    wake.notify_all();
}

bool JobSystem::TryRun(const std::shared_ptr<JobHandle::State>& s) {
    int expected = 0;
    if (!s->phase.compare_exchange_strong(expected, 1)) return false;
    try {
        s->job();
    } catch (...) {
        s->error = std::current_exception();
    }
    {
        std::lock_guard lock(s->mutex);
        s->phase.store(2);
    }
    s->done.notify_all();
    return true;
}

void JobSystem::Complete(JobHandle& handle) { Finish(handle, true); }

void JobSystem::Await(JobHandle& handle) {
    if (!handle.state) return;
    bool flushed = !threads.empty();
    if (flushed) {
        std::lock_guard lock(mutex);
        flushed = std::find(pending.begin(), pending.end(), handle.state) == pending.end();
    }
    Finish(handle, !flushed);
}

void JobSystem::Finish(JobHandle& handle, bool runHere) {
    if (!handle.state) return;
    auto s = handle.state;
    if (!runHere || !TryRun(s)) {
        std::unique_lock lock(s->mutex);
        s->done.wait(lock, [&] { return s->phase.load() == 2; });
    }
    std::exception_ptr error = s->error;
    s->job = nullptr;
    s->error = nullptr;
    handle.state.reset();
    {
        std::lock_guard lock(mutex);
        std::erase(pending, s);
        if (spare.size() < 16) spare.push_back(std::move(s));
    }
    if (error) std::rethrow_exception(error);
}

void JobSystem::Work() {
    for (;;) {
        std::shared_ptr<JobHandle::State> s;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            s = std::move(queue[head]);
            // Taken in order; the list keeps its room for the next flush.
            if (++head == queue.size()) {
                queue.clear();
                head = 0;
            }
        }
        TryRun(s);
    }
}

JobSystem& JobSystem::Shared() {
    static JobSystem shared;
    return shared;
}

}  // namespace platform
