/*
 * Supplies the platform's millisecond tick count and sleep. Both go to the real system clock until
 * tests turn on a manual clock, whose time moves only through AdvanceClock. All state sits in one
 * static guarded by one mutex. Every change notifies one condition variable, which wakes sleepers
 * waiting for their end time and tests waiting for a count of sleepers. A test typically turns the
 * clock on, starts sleeping threads, calls WaitForSleepingThreads, then advances the clock.
 */
#include <condition_variable>
#include <mutex>

#include "platform/System.h"
#include "platform/common/ClockSource.h"

namespace plat {

using detail::MonotonicMs;
using detail::RealSleep;

namespace {
struct ManualClock
{
    std::mutex lock;
    std::condition_variable changed;
    bool on = false;
    uint64_t now = 0;
    int sleepers = 0;
};

ManualClock& TestClock()
{
    static ManualClock clock;
    return clock;
}

} // namespace

uint64_t GetTickCount64()
{
    ManualClock& clock = TestClock();
    {
        std::lock_guard<std::mutex> lock(clock.lock);
        if (clock.on)
            return clock.now;
    }
    return MonotonicMs();
}

void Sleep(uint32_t ms)
{
    ManualClock& clock = TestClock();
    std::unique_lock<std::mutex> lock(clock.lock);
    if (!clock.on) {
        lock.unlock();
        RealSleep(ms);
        return;
    }
    const uint64_t end = clock.now + ms;
    ++clock.sleepers;
    // Notifying on entry lets WaitForSleepingThreads see the raised count.
    clock.changed.notify_all();
    // With now at 100, Sleep(50) waits until AdvanceClock brings now to 150; turning the manual
    // clock off also releases it.
    clock.changed.wait(lock, [&] { return !clock.on || clock.now >= end; });
    --clock.sleepers;
}

namespace test {
void UseManualClock(bool on)
{
    ManualClock& clock = TestClock();
    {
        std::lock_guard<std::mutex> lock(clock.lock);
        // Starting from the real monotonic time keeps ticks from jumping back when the clock is
        // switched on.
        if (on && !clock.on)
            clock.now = MonotonicMs();
        clock.on = on;
    }
    clock.changed.notify_all();
}

void AdvanceClock(uint64_t ms)
{
    ManualClock& clock = TestClock();
    {
        std::lock_guard<std::mutex> lock(clock.lock);
        clock.now += ms;
    }
    clock.changed.notify_all();
}

int SleepingThreads()
{
    ManualClock& clock = TestClock();
    std::lock_guard<std::mutex> lock(clock.lock);
    return clock.sleepers;
}

void WaitForSleepingThreads(int count)
{
    ManualClock& clock = TestClock();
    std::unique_lock<std::mutex> lock(clock.lock);
    clock.changed.wait(lock, [&] { return clock.sleepers >= count; });
}
} // namespace test

} // namespace plat
