#include "Runtime/settings/CursorState.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"

namespace {
DefaultCursorState* g_DefaultCursor = nullptr;

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(0, nullptr, &CleanupDefaultCursorState, 0, nullptr);
} // namespace

void SetDefaultCursor(Object* texture, const Vector2f& hotspot)
{
    if (g_DefaultCursor == nullptr)
        g_DefaultCursor = VorlaNew<DefaultCursorState>(kMemLabelDefault);
    g_DefaultCursor->textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    g_DefaultCursor->hotspot = hotspot;
}

const DefaultCursorState* GetDefaultCursorState()
{
    return g_DefaultCursor;
}

void CleanupDefaultCursorState(void*)
{
    VorlaDelete(g_DefaultCursor, kMemLabelDefault);
    g_DefaultCursor = nullptr;
}
