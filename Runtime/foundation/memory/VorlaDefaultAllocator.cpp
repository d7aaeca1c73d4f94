#include "Runtime/foundation/memory/VorlaDefaultAllocatorImpl.h"

namespace VorlaDefaultAllocatorDetail {
thread_local bool t_ReportingRegionFailure = false;
} // namespace VorlaDefaultAllocatorDetail

template class VorlaDefaultAllocator<LowLevelAllocator>;
