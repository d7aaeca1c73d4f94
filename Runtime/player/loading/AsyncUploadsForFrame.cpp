#include "Runtime/player/loading/AsyncUploadsForFrame.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/QualitySettings.h"

namespace {
const int kDefaultTimeSliceMS = 2;
const int kDefaultBufferSizeMB = 4;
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
    GetGfxDevice().ProcessAsyncResourceUploads(GetAsyncUploadTimeSliceMS(), GetAsyncUploadBufferSizeMB(), 0);
}
