#include "Runtime/settings/ActiveColorSpace.h"

namespace {
DesiredColorSpaceFunction s_DesiredColorSpace = nullptr;
int32_t s_CachedColorSpace = -1;
} // namespace

void SetDesiredColorSpaceFunction(DesiredColorSpaceFunction function)
{
    s_DesiredColorSpace = function;
}

int32_t GetActiveColorSpace()
{
    if (s_DesiredColorSpace == nullptr)
        return -1;
    s_CachedColorSpace = s_DesiredColorSpace();
    return s_CachedColorSpace;
}

int32_t GetCachedActiveColorSpace()
{
    return s_CachedColorSpace;
}
