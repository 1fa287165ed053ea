#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quenby {

// One task at a time beside the caller's work, on a thread kept for the
// object's life: a run starts the next task thousands of times, and a
// thread of its own for each would cost more than a small photo's copy.
class SideTask {
public:
    SideTask();
    SideTask(const SideTask&) = delete;
    SideTask& operator=(const SideTask&) = delete;
    // Waits for the task under way.
    ~SideTask();

    // Starts `task`; the one before must have been waited for.
    void Start(std::function<void()> task);
    // Returns once the task started last has ended, throwing what it threw.
    void Wait();

private:
    void Serve();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_task;
    bool m_busy = false;
    bool m_closing = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

}  // namespace quenby
