// The main thread's run loop of the phone's kits: messages performed after a delay, display
// links firing at the screen's 60 Hz divided by their frame interval, and input sources
// polled on every pass. Time is a monotonic clock that tests may replace.
#pragma once

#include <functional>
#include <limits>
#include <vector>

struct NSObject;

// Seconds on a monotonic clock, and a wait until a point of it.
class RunLoopClock
{
public:
    virtual ~RunLoopClock() = default;
    virtual double Now() = 0;
    virtual void SleepUntil(double time) = 0;
};
// Null restores the system's monotonic clock.
void SetRunLoopClock(RunLoopClock* clock);
RunLoopClock& GetRunLoopClock();

class NSRunLoop;

// Sends its selector to its target on every frame-interval-th refresh of the screen.
class CADisplayLink
{
public:
    static constexpr double kRefreshRate = 60.0;

    CADisplayLink(NSObject* target, const char* selector);
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // At least 1.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }
    // A paused link keeps its place in the run loop but does not fire.
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // The time of the refresh that fired last (0 before the first).
    double GetTimestamp() const { return m_Timestamp; }

    void AddToRunLoop(NSRunLoop& loop);
    // Leaves the run loop for good.
    void Invalidate();

private:
    friend class NSRunLoop;
    // The first refresh that is due at or after `now` and an interval after the last fire.
    double NextFireTime(double now) const;
    void Fire(double refresh);

    NSObject* m_Target;
    const char* m_Selector;
    int m_FrameInterval = 1;
    bool m_Paused = false;
    double m_Timestamp = 0.0;
    double m_Origin = 0.0;
    NSRunLoop* m_Loop = nullptr;
};

class NSRunLoop
{
public:
    static NSRunLoop& Main();

    // performSelector:withObject:afterDelay: — performed in the order of their times
    // (equal times in the order they were asked for).
    void PerformSelector(NSObject* target, const char* selector, void* argument, double delay);
    // Called on every pass of the loop and by AcceptInputBeforeDate.
    void AddInputSource(std::function<void()> poll);

    // Runs until Stop or until the clock reaches `until`.
    void Run(double until = std::numeric_limits<double>::infinity());
    void Stop() { m_Stopped = true; }
    // acceptInputForMode:beforeDate: — polls the input sources once; waits for nothing when
    // the date has passed.
    void AcceptInputBeforeDate(double date);
    // Forgets every performed message, link and source (tests).
    void Reset();

private:
    friend class CADisplayLink;
    struct Perform
    {
        double time;
        unsigned long order;
        NSObject* target;
        const char* selector;
        void* argument;
    };
    void PollInputSources();
    bool RunDuePerform(double now);

    std::vector<Perform> m_Performs;
    std::vector<CADisplayLink*> m_Links;
    std::vector<std::function<void()>> m_Sources;
    unsigned long m_NextOrder = 0;
    bool m_Stopped = false;
};
