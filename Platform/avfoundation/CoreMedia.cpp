#include "Platform/avfoundation/CoreMedia.h"

#include <cmath>

#include "Platform/corevideo/CoreVideo.h"

const CMTime kCMTimeZero = {0, 1, kCMTimeFlags_Valid, 0};

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    if (timescale <= 0)
        return CMTime();
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale)
{
    if (timescale <= 0 || !std::isfinite(seconds))
        return CMTime();
    const double value = std::trunc(seconds * static_cast<double>(timescale));
    if (std::fabs(value) > 9.0e18)
        return CMTime();
    return CMTimeMake(static_cast<int64_t>(value), timescale);
}

double CMTimeGetSeconds(CMTime time)
{
    if ((time.flags & kCMTimeFlags_Valid) == 0 || time.timescale <= 0)
        return 0.0;
    return static_cast<double>(time.value) / static_cast<double>(time.timescale);
}

int32_t CMTimeCompare(CMTime a, CMTime b)
{
    const bool validA = (a.flags & kCMTimeFlags_Valid) != 0 && a.timescale > 0;
    const bool validB = (b.flags & kCMTimeFlags_Valid) != 0 && b.timescale > 0;
    if (!validA || !validB)
        return validA == validB ? 0 : (validA ? 1 : -1);
    // Cross-multiplied in 128 bits: exact for every value and timescale.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

CVPixelBuffer* CMSampleBufferGetImageBuffer(const CMSampleBuffer* buffer)
{
    return buffer != nullptr ? buffer->image : nullptr;
}

CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBuffer* buffer)
{
    return buffer != nullptr ? buffer->presentationTime : CMTime();
}

void CMSampleBufferRelease(CMSampleBuffer* buffer)
{
    if (buffer == nullptr || --buffer->retainCount != 0)
        return;
    CVPixelBufferRelease(buffer->image);
    delete buffer;
}
