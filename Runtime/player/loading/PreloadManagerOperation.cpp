#include "Runtime/player/loading/PreloadManagerOperation.h"

PreloadManagerOperation::PreloadManagerOperation() : m_State(kPreloadOperationQueued), m_Priority(0), m_Progress(0.0f)
{
}

PreloadManagerOperation::~PreloadManagerOperation() {}
