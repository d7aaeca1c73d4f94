#include "Runtime/player/loading/AsyncOperation.h"

AsyncOperation::~AsyncOperation()
{
    m_CompletionCallback.InvokeCleanupOnly();
}
