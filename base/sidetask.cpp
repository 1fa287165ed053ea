/*
 * Runs one task at a time on a single long-lived thread, where Serve waits on m_changed. Start
 * hands a task over and sets m_busy. Serve runs the task outside the lock and stores any exception
 * it throws. Wait blocks until m_busy clears, then rethrows that exception. One condition variable
 * signals every change to all sides, hence notify_all.
 */
#include "base/sidetask.h"

#include <utility>

namespace quenby {

// m_thread is declared last, so the mutex, flags and condition variable exist before Serve starts
// using them.
SideTask::SideTask() : m_thread([this] { Serve(); }) {}

SideTask::~SideTask() {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        m_closing = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SideTask::Start(std::function<void()> task) {
    {
        const std::lock_guard lock(m_mutex);
        m_task = std::move(task);
        m_busy = true;
        m_failure = nullptr;
    }
    m_changed.notify_all();
}

void SideTask::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    if (m_failure) {
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
}

void SideTask::Serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_closing || m_busy; });
        if (m_closing) {
            return;
        }
        std::function<void()> task = std::move(m_task);
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failure = failure;
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace quenby
