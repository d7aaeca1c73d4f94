// VorlaEngine.UI.CanvasGraphicRegistry: for every canvas, the set of enabled graphics drawn on
// it (what the graphic raycaster walks). A graphic is in its canvas's set exactly while it is
// enabled under that canvas. Main thread only.
#pragma once

#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Scripting/UI/core/IndexedUniqueList.h"

namespace VorlaEngine {
class Canvas;
}

namespace VorlaEngine::UI {

class Graphic;

class CanvasGraphicRegistry final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CanvasGraphicRegistry, System::Object)
    CanvasGraphicRegistry();

    typedef IndexedUniqueList<Ref<Graphic>> GraphicList;
    struct Statics
    {
        Ref<CanvasGraphicRegistry> s_Instance;
        Ref<GraphicList> s_EmptyList; // what a canvas without graphics answers
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static Ref<CanvasGraphicRegistry> get_instance();
    // A null canvas does nothing.
    static void RegisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic);
    // Drops the canvas's entry when its set becomes empty.
    static void UnregisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic);
    static Ref<GraphicList> GetGraphicsForCanvas(Ref<Canvas> canvas);

    Ref<System::Collections::Generic::Dictionary<Ref<Canvas>, Ref<GraphicList>>> m_Graphics;
};

} // namespace VorlaEngine::UI
