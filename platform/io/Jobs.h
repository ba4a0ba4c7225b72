#pragma once
// Jobs: work scheduled now and run later, on worker threads after a flush or on the calling
// thread. Schedule, Flush and Complete are called from the main thread only.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class JobSystem;

class JobHandle {
public:
    JobHandle() = default;
    bool Valid() const { return state != nullptr; }
    bool IsCompleted() const;

private:
    friend class JobSystem;
    struct State;
    std::shared_ptr<State> state;
};

class JobSystem {
public:
    // workers: worker threads; -1 picks one fewer than the processors (1..4).
    explicit JobSystem(int workers = -1);
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // Queues a job with no dependency. It starts no earlier than the next Flush.
    JobHandle Schedule(std::function<void()> job);
    // Hands every scheduled job to the worker threads.
    void Flush();
    // Waits for the job (running it here if no worker took it yet). An exception thrown by
    // the job is rethrown here.
    void Complete(JobHandle& handle);
    // Waits for the job as Complete does, but leaves it to the worker threads, so the calling
    // thread's time goes to other work: it runs here only when no worker runs or the job was
    // never flushed.
    void Await(JobHandle& handle);
    // Runs a job at once on the calling thread.
    static void Run(const std::function<void()>& job) { job(); }
    int WorkerCount() const { return static_cast<int>(threads.size()); }

    static JobSystem& Shared();

private:
    void Work();
    bool TryRun(const std::shared_ptr<JobHandle::State>& s);
    void Finish(JobHandle& handle, bool runHere);

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<JobHandle::State>> pending;  // scheduled, not flushed
    std::vector<std::shared_ptr<JobHandle::State>> queue;    // flushed, waiting for a worker from head on
    std::size_t head = 0;
    std::vector<std::shared_ptr<JobHandle::State>> spare;    // finished, to be used again
    std::vector<std::thread> threads;
    bool stopping = false;
};

}  // namespace platform
