// Times and sample buffers of the phone's media kit: a time is a rational value with a
// validity flag, a sample buffer one decoded video frame (a BGRA pixel buffer) with its
// presentation time.
#pragma once

#include <cstdint>

struct CVPixelBuffer;

enum : uint32_t
{
    kCMTimeFlags_Valid = 1u,
};

struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

// 0/1, valid.
extern const CMTime kCMTimeZero;
// A valid time; a timescale of 0 or less gives an invalid time.
CMTime CMTimeMake(int64_t value, int32_t timescale);
// seconds x timescale, truncated toward zero (so timescale 1 gives whole seconds).
CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale);
// 0 for an invalid time.
double CMTimeGetSeconds(CMTime time);
// -1, 0, 1 by value; an invalid time is below every valid one, invalid times are equal.
int32_t CMTimeCompare(CMTime a, CMTime b);

struct CMSampleBuffer
{
    CMTime presentationTime;
    CVPixelBuffer* image = nullptr; // one reference of its own
    int retainCount = 1;
};
CVPixelBuffer* CMSampleBufferGetImageBuffer(const CMSampleBuffer* buffer);
CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBuffer* buffer);
void CMSampleBufferRelease(CMSampleBuffer* buffer);
