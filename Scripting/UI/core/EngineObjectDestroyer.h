// VorlaEngine.UI.EngineObjectDestroyer: destroys engine objects the UI framework made. In
// play a game object is first taken off its parent, then destroyed at the end of the frame;
// outside play at once. DestroyNow destroys at once in the editor, else at the frame's end.
// Null and destroyed objects are ignored.
#pragma once

#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine::UI {

class EngineObjectDestroyer final : public System::Object
{
    TARNIC_CLASS(EngineObjectDestroyer, System::Object)

    static void Destroy(Ref<VorlaEngine::Object> obj);
    static void DestroyNow(Ref<VorlaEngine::Object> obj);
};

} // namespace VorlaEngine::UI
