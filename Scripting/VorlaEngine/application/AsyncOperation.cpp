// The members of VorlaEngine.AsyncOperation: wrappers of the internal calls over the
// engine's operation.
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"

namespace VorlaEngine {

bool AsyncOperation::get_isDone()
{
    typedef int32_t (*Native)(AsyncOperation*);
    return TARNIC_ICALL(Native, "VorlaEngine.AsyncOperation::get_isDone()")(this) != 0;
}

float AsyncOperation::get_progress()
{
    typedef float (*Native)(AsyncOperation*);
    return TARNIC_ICALL(Native, "VorlaEngine.AsyncOperation::get_progress()")(this);
}

int32_t AsyncOperation::get_priority()
{
    typedef int32_t (*Native)(AsyncOperation*);
    return TARNIC_ICALL(Native, "VorlaEngine.AsyncOperation::get_priority()")(this);
}

void AsyncOperation::set_priority(int32_t value)
{
    typedef void (*Native)(AsyncOperation*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.AsyncOperation::set_priority(System.Int32)")(this, value);
}

bool AsyncOperation::get_allowSceneActivation()
{
    typedef int32_t (*Native)(AsyncOperation*);
    return TARNIC_ICALL(Native, "VorlaEngine.AsyncOperation::get_allowSceneActivation()")(this) != 0;
}

void AsyncOperation::set_allowSceneActivation(bool value)
{
    typedef void (*Native)(AsyncOperation*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)")(this, value ? 1 : 0);
}

void AsyncOperation::InternalDestroy()
{
    typedef void (*Native)(AsyncOperation*);
    TARNIC_ICALL(Native, "VorlaEngine.AsyncOperation::InternalDestroy()")(this);
}

// The base finalizer runs whether or not the release threw; the exception goes on after it.
// A handle without an operation has nothing to release (the release would throw on the
// collector's finalizing thread).
void AsyncOperation::Finalize()
{
    if (m_Ptr == nullptr) {
        YieldInstruction::Finalize();
        return;
    }
    try {
        InternalDestroy();
    } catch (...) {
        YieldInstruction::Finalize();
        throw;
    }
    YieldInstruction::Finalize();
}

} // namespace VorlaEngine
