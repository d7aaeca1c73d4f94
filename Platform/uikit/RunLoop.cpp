#include "Platform/uikit/RunLoop.h"

#include <time.h>

#include <algorithm>
#include <cmath>

#include "Platform/uikit/ObjCRuntime.h"

namespace {

class MonotonicClock : public RunLoopClock
{
public:
    double Now() override
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    void SleepUntil(double time) override
    {
        if (time <= Now())
            return;
        timespec until;
        until.tv_sec = static_cast<time_t>(time);
        until.tv_nsec = static_cast<long>((time - static_cast<double>(until.tv_sec)) * 1e9);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
        }
    }
};

MonotonicClock s_SystemClock;
RunLoopClock* s_Clock = &s_SystemClock;

// Input sources are polled at least this often while the loop waits.
const double kLongestWait = 1.0 / 120.0;

} // namespace

void SetRunLoopClock(RunLoopClock* clock)
{
    s_Clock = clock != nullptr ? clock : &s_SystemClock;
}

RunLoopClock& GetRunLoopClock()
{
    return *s_Clock;
}

CADisplayLink::CADisplayLink(NSObject* target, const char* selector) : m_Target(target), m_Selector(selector) {}

CADisplayLink::~CADisplayLink()
{
    Invalidate();
}

void CADisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = std::max(interval, 1);
}

void CADisplayLink::AddToRunLoop(NSRunLoop& loop)
{
    if (m_Loop != nullptr)
        return;
    m_Loop = &loop;
    m_Origin = GetRunLoopClock().Now();
    loop.m_Links.push_back(this);
}

void CADisplayLink::Invalidate()
{
    if (m_Loop == nullptr)
        return;
    auto& links = m_Loop->m_Links;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    m_Loop = nullptr;
}

double CADisplayLink::NextFireTime(double now) const
{
    const double refresh = 1.0 / kRefreshRate;
    const double last = m_Timestamp > 0.0 ? m_Timestamp : m_Origin;
    const double next = last + refresh * m_FrameInterval;
    if (next > now)
        return next;
    // Due; after a long frame the refresh it fires for is the screen's latest one.
    return std::max(next, m_Origin + std::floor((now - m_Origin) / refresh) * refresh);
}

void CADisplayLink::Fire(double refresh)
{
    m_Timestamp = refresh;
    ObjCSend(m_Target, m_Selector);
}

NSRunLoop& NSRunLoop::Main()
{
    static NSRunLoop* loop = new NSRunLoop();
    return *loop;
}

void NSRunLoop::PerformSelector(NSObject* target, const char* selector, void* argument, double delay)
{
    m_Performs.push_back(
        Perform{GetRunLoopClock().Now() + std::max(delay, 0.0), m_NextOrder++, target, selector, argument});
}

void NSRunLoop::AddInputSource(std::function<void()> poll)
{
    m_Sources.push_back(std::move(poll));
}

void NSRunLoop::PollInputSources()
{
    // A source may add another.
    for (size_t i = 0; i < m_Sources.size(); ++i)
        m_Sources[i]();
}

bool NSRunLoop::RunDuePerform(double now)
{
    auto first = m_Performs.end();
    for (auto it = m_Performs.begin(); it != m_Performs.end(); ++it) {
        if (it->time <= now && (first == m_Performs.end() || it->time < first->time ||
                                (it->time == first->time && it->order < first->order)))
            first = it;
    }
    if (first == m_Performs.end())
        return false;
    const Perform perform = *first;
    m_Performs.erase(first);
    ObjCSend(perform.target, perform.selector, perform.argument);
    return true;
}

void NSRunLoop::Run(double until)
{
    m_Stopped = false;
    RunLoopClock& clock = GetRunLoopClock();
    while (!m_Stopped) {
        PollInputSources();
        double now = clock.Now();
        if (now >= until)
            break;
        while (!m_Stopped && RunDuePerform(now))
            now = clock.Now();

        // The link due first fires; the others wait for their own time.
        CADisplayLink* due = nullptr;
        double dueTime = 0.0;
        double wake = std::min(until, now + kLongestWait);
        for (CADisplayLink* link : m_Links) {
            if (link->IsPaused())
                continue;
            const double time = link->NextFireTime(now);
            if (time <= now && (due == nullptr || time < dueTime)) {
                due = link;
                dueTime = time;
            }
            wake = std::min(wake, time);
        }
        for (const Perform& perform : m_Performs)
            wake = std::min(wake, perform.time);
        if (m_Stopped)
            break;
        if (due != nullptr) {
            due->Fire(dueTime);
            continue;
        }
        clock.SleepUntil(wake);
    }
}

void NSRunLoop::AcceptInputBeforeDate(double)
{
    PollInputSources();
}

void NSRunLoop::Reset()
{
    for (CADisplayLink* link : std::vector<CADisplayLink*>(m_Links))
        link->Invalidate();
    m_Performs.clear();
    m_Sources.clear();
    m_Stopped = false;
}
