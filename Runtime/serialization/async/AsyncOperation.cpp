#include "Runtime/serialization/async/AsyncOperation.h"

AsyncOperation::~AsyncOperation()
{
    m_CompletionCallback.InvokeCleanupOnly();
}
