// A vertical layout group of 200 children, each with a layout element giving its preferred
// height: the group's rectangle is marked for a layout rebuild every frame and the canvas
// update registry's layout pass (the will-render step of a frame) gathers the children, sums
// their sizes and places them. The baseline is a hand-written loop placing the same 200
// rectangles with the same SetInsetAndSizeFromParentEdge calls at positions it already knows.
// Both run interleaved per iteration. Goal: at most 2x.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/core/LayoutRebuilder.h"
#include "Scripting/UI/layout/LayoutElement.h"
#include "Scripting/UI/layout/VerticalLayoutGroup.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "bench/Interleaved.h"
#include "bench/ManagedBench.h"

namespace {

using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using namespace VorlaEngine::UI;

constexpr int kChildren = 200;

Ref<RectTransform> RectOf(::GameObject* object)
{
    return TarnicCast<RectTransform>(static_cast<TarnicObject*>(GetManagedWrapper(object->GetTransform())));
}

template <class T> Ref<T> AddScript(::GameObject* object)
{
    EngineString error;
    auto* behaviour = static_cast<::ScriptBehaviour*>(AddComponent(*object, 114, T::StaticClass(), &error));
    return TarnicCast<T>(static_cast<TarnicObject*>(behaviour->GetInstance()));
}

void VerticalGroupAgainstAHandWrittenLoop(benchmark::State& state)
{
    if (!BenchManaged::StartDomain("vorla-bench-ui-layout")) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    ::GameObject* list = CreateGameObject("List", "RectTransform", nullptr);
    Ref<RectTransform> root = RectOf(list);
    root->set_sizeDelta(Vector2(300, 6000));
    Ref<VerticalLayoutGroup> group = AddScript<VerticalLayoutGroup>(list);
    group->set_spacing(2);
    group->set_expandChildHeight(false);
    std::vector<Ref<RectTransform>> children;
    std::vector<float> heights;
    for (int i = 0; i < kChildren; ++i) {
        ::GameObject* child = CreateGameObject("Item", "RectTransform", nullptr);
        child->GetTransform()->SetParent(list->GetTransform(), false);
        Ref<LayoutElement> element = AddScript<LayoutElement>(child);
        const float height = 20.0f + static_cast<float>(i % 7);
        element->set_preferredHeight(height);
        children.push_back(RectOf(child));
        heights.push_back(height);
    }
    Ref<CanvasUpdateRegistry> registry = CanvasUpdateRegistry::get_instance();
    // The hand-written side places the rectangles where the group puts them.
    float inset[kChildren];
    float pos = 0.0f;
    for (int i = 0; i < kChildren; ++i) {
        inset[i] = pos;
        pos += heights[i] + 2.0f;
    }
    BenchInterleaved::Run(
        state, "vertical group of 200 vs hand-placed rects",
        [&] {
            LayoutRebuilder::MarkLayoutForRebuild(root);
            registry->PerformUpdate();
        },
        [&] {
            for (int i = 0; i < kChildren; ++i) {
                children[i]->SetInsetAndSizeFromParentEdge(0, 0.0f, 300.0f);
                children[i]->SetInsetAndSizeFromParentEdge(2, inset[i], heights[i]);
            }
        });
    if (children[kChildren - 1]->get_sizeDelta().y != heights[kChildren - 1])
        state.SkipWithError("the group did not lay out its children");
}

BENCHMARK(VerticalGroupAgainstAHandWrittenLoop)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
