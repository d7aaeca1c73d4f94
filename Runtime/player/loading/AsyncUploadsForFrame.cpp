#include "Runtime/player/loading/AsyncUploadsForFrame.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/player/loading/PreloadManager.h"

namespace {
const int kDefaultTimeSliceMS = 2;
const int kDefaultBufferSizeMB = 4;
// No practical limit: every queued upload that fits the buffer goes in the frame.
const int kFrameLockedTimeSliceMS = 1 << 30;
} // namespace

int GetAsyncUploadTimeSliceMS()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && !quality->GetLevels().empty() ? quality->GetCurrent().asyncUploadTimeSlice
                                                               : kDefaultTimeSliceMS;
}

int GetAsyncUploadBufferSizeMB()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && !quality->GetLevels().empty() ? quality->GetCurrent().asyncUploadBufferSize
                                                               : kDefaultBufferSizeMB;
}

void ProcessAsyncUploadsForFrame()
{
    if (!IsGfxDevicePresent())
        return;
    // A frame-locked run uploads what is queued without a clock: its frames repeat.
    const PreloadManager* preload = GetPreloadManagerPtr();
    const int slice =
        preload != nullptr && preload->IsFrameLocked() ? kFrameLockedTimeSliceMS : GetAsyncUploadTimeSliceMS();
    GetGfxDevice().ProcessAsyncResourceUploads(slice, GetAsyncUploadBufferSizeMB(), 0);
}
