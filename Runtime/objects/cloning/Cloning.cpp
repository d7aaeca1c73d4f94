#include "Runtime/objects/cloning/Cloning.h"

#include <algorithm>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/BuiltinClassIDs.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/objects/transform/TransformHierarchy.h"
#include "Runtime/serialization/cache/BlockMemoryCacheWriter.h"
#include "Runtime/serialization/cache/MemoryCacherReadBlocks.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"
#include "Runtime/serialization/transfer/GenerateIDFunctor.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"

namespace {

const int kAwakeFromCreation = 4;
// Passed on the read side of the copy besides the whole-object flag; no reader here
// gives it a meaning.
const int32_t kTransferCloneReadFlag = 0x10000000;

typedef dynamic_array<InstanceIDRemapPair> TempRemapTable;

// Trees up to these sizes clone with their scratch arrays on the stack.
const uint32_t kStackSources = 248;
const uint32_t kStackSourceSlots = 496;

// The tree links a clone rebuilds and the layout hooks of a rect transform; the transform
// keeps them for its own operations.
struct TransformLinks : Transform
{
    static dynamic_array<Transform*>& Children(Transform& transform)
    {
        return transform.*(&TransformLinks::m_Children);
    }
    static Transform*& Father(Transform& transform) { return transform.*(&TransformLinks::m_Father); }
    static void SaveLayout(Transform& transform, Vector3f& position, Rectf& rect)
    {
        (transform.*(&TransformLinks::BeforeParentChange))(position, rect);
    }
    static void RestoreLayout(Transform& transform, const Vector3f& position, const Rectf& rect)
    {
        (transform.*(&TransformLinks::AfterParentChange))(position, rect, false);
    }
};

void ReportUncreatableClass(const Object& source)
{
    ErrorFormatObject(source.GetInstanceID(), "Cloning left out an object of class %s: the class cannot be created.",
                      ClassIDToString(source.GetClassIDVirtual()));
}

// A fresh object of the source's class (the caller holds the object-map mutex); a script
// component also gets a managed instance of the source's script class.
Object* ProduceCloneObject(Object& source)
{
    Object* clone = CreateObjectByClassID(source.GetClassIDVirtual(), 0, kMemLabelBaseObject, kCreateAndRegisterNoLock);
    if (clone == nullptr) {
        ReportUncreatableClass(source);
        return nullptr;
    }
    if (source.GetClassIDVirtual() == kScriptBehaviourClassID && IsDerivedFrom(clone, Component::kClassID)) {
        const ScriptingHooks& hooks = GetScriptingHooks();
        if (hooks.behaviourCloneInstance != nullptr)
            hooks.behaviourCloneInstance(static_cast<Component*>(clone), static_cast<Component*>(&source));
    }
    return clone;
}

void CloneGameObjectHierarchy(Transform& sourceRoot, Transform* parent, TempRemapTable& table)
{
    sourceRoot.EnsureHierarchy();
    const uint32_t n = sourceRoot.hierarchy->subtreeSizes[sourceRoot.nodeIndex];

    TransformHierarchy* target = nullptr;
    int32_t first = 0;
    int32_t last = static_cast<int32_t>(n) - 1;
    int32_t insertion = -1;
    if (parent != nullptr) {
        // May move the parent's tree (and the source's, when they share it).
        parent->EnsureHierarchyCapacity(n);
        target = parent->hierarchy;
        insertion = parent->GetLastDescendantNodeIndex();
        CopySubtreeInto(*sourceRoot.hierarchy, sourceRoot.nodeIndex, *target, first, last);
    } else {
        target = CreateTransformHierarchy(n);
        CopySubtreeToNew(*sourceRoot.hierarchy, sourceRoot.nodeIndex, *target);
    }
    const TransformHierarchy& source = *sourceRoot.hierarchy;

    // The source transform of each new node, and the new transform of each source slot;
    // on the stack for small trees.
    Transform* stackSources[kStackSources];
    Transform* stackClones[kStackSourceSlots];
    dynamic_array<Transform*> heapSources(kMemLabelTempAlloc);
    dynamic_array<Transform*> heapClones(kMemLabelTempAlloc);
    Transform** sources = stackSources;
    if (n > kStackSources) {
        heapSources.resize_uninitialized(n);
        sources = heapSources.data();
    }
    Transform** clonesBySourceSlot = stackClones;
    if (source.capacity > kStackSourceSlots) {
        heapClones.resize_uninitialized(source.capacity);
        clonesBySourceSlot = heapClones.data();
    }
    std::fill(clonesBySourceSlot, clonesBySourceSlot + source.capacity, nullptr);

    int32_t slot = first;
    for (uint32_t i = 0; i < n; ++i, slot = target->nextIndices[slot]) {
        Transform& sourceTransform = *target->transforms[slot];
        sources[i] = &sourceTransform;
        GameObject& sourceObject = sourceTransform.GetGameObject();
        GameObject* copy = static_cast<GameObject*>(
            CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegisterNoLock));
        table.push_back(InstanceIDRemapPair{sourceObject.GetInstanceID(), copy->GetInstanceID()});
        CopyGameObjectSettings(sourceObject, *copy);
        Transform* copyTransform = nullptr;
        for (size_t c = 0; c < sourceObject.GetComponentCount(); ++c) {
            Component* component = sourceObject.GetComponentAtIndex(c);
            if (component == nullptr)
                continue;
            Object* produced = ProduceCloneObject(*component);
            if (produced == nullptr)
                continue;
            Component* componentCopy = static_cast<Component*>(produced);
            copy->AttachComponentNoNotify(*componentCopy);
            table.push_back(InstanceIDRemapPair{component->GetInstanceID(), componentCopy->GetInstanceID()});
            if (component == &sourceTransform)
                copyTransform = static_cast<Transform*>(componentCopy);
        }
        target->transforms[slot] = copyTransform;
        clonesBySourceSlot[sourceTransform.nodeIndex] = copyTransform;
    }

    // Tree links of the copies, in the sources' order, then the nodes' owners and parents.
    for (uint32_t i = 0; i < n; ++i) {
        Transform& copy = *clonesBySourceSlot[sources[i]->nodeIndex];
        Transform* sourceFather = sources[i]->GetParent();
        TransformLinks::Father(copy) = i == 0 ? parent : clonesBySourceSlot[sourceFather->nodeIndex];
        dynamic_array<Transform*>& children = TransformLinks::Children(copy);
        for (size_t c = 0; c < sources[i]->GetChildCount(); ++c)
            children.push_back(clonesBySourceSlot[sources[i]->GetChild(c)->nodeIndex]);
    }
    RebindNodes(*target, first);
    if (parent != nullptr) {
        TransformLinks::Children(*parent).push_back(clonesBySourceSlot[sourceRoot.nodeIndex]);
        LinkRunAfter(*target, insertion, first, last);
        AddToDeepCounts(*target, parent->nodeIndex, static_cast<int32_t>(n));
    }
}

// A GameObject that takes part has a transform; one without is copied alone.
GameObject* GameObjectToCopy(Object& source)
{
    GameObject* gameObject = nullptr;
    if (IsDerivedFrom(&source, GameObject::kClassID))
        gameObject = static_cast<GameObject*>(&source);
    else if (IsDerivedFrom(&source, Component::kClassID))
        gameObject = static_cast<Component&>(source).GetGameObjectPtr();
    return gameObject != nullptr && gameObject->GetTransform() != nullptr ? gameObject : nullptr;
}

void ProduceClones(Object& source, Transform* parent, TempRemapTable& table)
{
    LockInstanceIDMap();
    if (GameObject* gameObject = GameObjectToCopy(source)) {
        CloneGameObjectHierarchy(*gameObject->GetTransform(), parent, table);
    } else if (Object* clone = ProduceCloneObject(source)) {
        table.push_back(InstanceIDRemapPair{source.GetInstanceID(), clone->GetInstanceID()});
        // A GameObject without a transform is copied alone; its data copy is left out
        // like every GameObject's, so its settings are copied here.
        if (IsDerivedFrom(clone, GameObject::kClassID))
            CopyGameObjectSettings(static_cast<GameObject&>(source), *static_cast<GameObject*>(clone));
    }
    UnlockInstanceIDMap();
    std::sort(table.begin(), table.end(),
              [](const InstanceIDRemapPair& a, const InstanceIDRemapPair& b) { return a.from < b.from; });
}

void CopyClonedData(Object& source, Object& clone, RemapFunctorTempRemapTable& remap)
{
    BlockMemoryCacheWriter blocks(kMemLabelTempAlloc);
    {
        StreamWriteTransfer write(kTransferWholeObjectCopy);
        write.GetCacheWriter().InitWrite(blocks);
        source.Transfer(write);
        if (!write.GetCacheWriter().CompleteWriting())
            ErrorString("Error while writing serialized data.");
    }
    {
        MemoryCacherReadBlocks reader(blocks.GetBlocks(), blocks.FileLength(), blocks.BlockSize());
        StreamReadTransfer read(kTransferWholeObjectCopy | kTransferCloneReadFlag, clone.GetMemoryLabel());
        read.GetCacheReader().InitRead(reader, 0, blocks.FileLength());
        clone.Transfer(read);
        const bool failed = read.GetCacheReader().HasFailed();
        if (read.GetCacheReader().EndRead() > blocks.FileLength() || failed)
            ErrorString("Error while reading serialized data.");
    }
    PPtrRemapTransfer transfer(kTransferWholeObjectCopy, true);
    transfer.SetGenerateIDFunctor(&remap);
    clone.Transfer(transfer);
}

Object* CloneObjectCore(Object& source, Transform* parent, TempRemapTable& table)
{
    ProduceClones(source, parent, table);
    RemapFunctorTempRemapTable remap(table.data(), table.size());
    for (const InstanceIDRemapPair& pair : table) {
        Object* from = Object::IDToPointer(pair.from);
        Object* to = Object::IDToPointer(pair.to);
        if (from == nullptr || to == nullptr)
            continue;
        const int32_t classID = from->GetClassIDVirtual();
        if (classID == GameObject::kClassID || classID == Transform::kClassID)
            continue;
        CopyClonedData(*from, *to, remap);
    }
    const InstanceIDRemapPair* own = remap.Find(source.GetInstanceID());
    return own != nullptr ? PPtrToObject(own->to) : nullptr;
}

void AppendCloneSuffix(Object& clone)
{
    EngineString name(clone.GetName());
    name += "(Clone)";
    clone.SetName(name.c_str());
}

void ActivateClonedObjects(const TempRemapTable& table)
{
    AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
    queue.Reserve(table.size());
    for (const InstanceIDRemapPair& pair : table) {
        if (Object* clone = Object::IDToPointer(pair.to)) {
            clone->SetHideFlags(0);
            queue.Add(*clone);
        }
    }
    queue.AwakeAfterLoadAllChecked(kAwakeFromCreation, false);
}

Transform* TransformOf(Object& object)
{
    if (IsDerivedFrom(&object, Transform::kClassID))
        return static_cast<Transform*>(&object);
    if (IsDerivedFrom(&object, GameObject::kClassID))
        return static_cast<GameObject&>(object).GetTransform();
    if (IsDerivedFrom(&object, Component::kClassID))
        return static_cast<Component&>(object).GetTransformPtr();
    return nullptr;
}

void CopyWorldPose(Object& from, Object& to)
{
    Transform* source = TransformOf(from);
    Transform* destination = TransformOf(to);
    if (source == nullptr || destination == nullptr)
        return;
    // Taken first: bringing a rect transform up to date may move it.
    const bool rectTransforms =
        IsDerivedFrom(source, kRectTransformClassID) && IsDerivedFrom(destination, kRectTransformClassID);
    Vector3f layoutPosition;
    Rectf layoutRect;
    if (rectTransforms)
        TransformLinks::SaveLayout(*source, layoutPosition, layoutRect);
    const Vector3f position = source->GetPosition();
    const Quaternionf rotation = source->GetRotation();
    Matrix3x3f scale;
    source->GetWorldScaleMatrix(scale);
    destination->EnsureHierarchy();
    SetWorldPoseInHierarchy(*destination->hierarchy, destination->nodeIndex, position, rotation, scale);
    // The copy keeps the source's rectangle size and world position under its new parent.
    if (rectTransforms)
        TransformLinks::RestoreLayout(*destination, layoutPosition, layoutRect);
}

void NotifyParent(Transform* parent)
{
    if (parent != nullptr)
        parent->SendMessage(kOnTransformChildrenChanged, nullptr);
}

Object* CloneAtPose(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                    CloneBeforeAwakeCallback beforeAwake = nullptr, void* context = nullptr)
{
    TempRemapTable table(kMemLabelTempAlloc);
    table.Reserve(64);
    Object* clone = CloneObjectCore(source, parent, table);
    if (clone != nullptr) {
        AppendCloneSuffix(*clone);
        if (Transform* transform = TransformOf(*clone)) {
            // A rect transform settles its copied layout values first.
            if (IsDerivedFrom(transform, kRectTransformClassID))
                transform->AwakeAfterLoad(0);
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
        if (beforeAwake != nullptr)
            beforeAwake(*clone, context);
    }
    ActivateClonedObjects(table);
    NotifyParent(parent);
    return clone;
}

} // namespace

Object* CloneObject(Object& source)
{
    TempRemapTable table(kMemLabelTempAlloc);
    table.Reserve(64);
    Object* clone = CloneObjectCore(source, nullptr, table);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    ActivateClonedObjects(table);
    return clone;
}

Object* CloneObjectWithParent(Object& source, Transform* parent, bool keepWorldPose)
{
    TempRemapTable table(kMemLabelTempAlloc);
    table.Reserve(64);
    Object* clone = CloneObjectCore(source, parent, table);
    if (clone != nullptr) {
        AppendCloneSuffix(*clone);
        if (keepWorldPose)
            CopyWorldPose(source, *clone);
    }
    ActivateClonedObjects(table);
    NotifyParent(parent);
    return clone;
}

Object* CloneObjectAtPose(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    return CloneAtPose(source, nullptr, position, rotation);
}

Object* CloneObjectWithParentAtPose(Object& source, Transform* parent, const Vector3f& position,
                                    const Quaternionf& rotation)
{
    return CloneAtPose(source, parent, position, rotation);
}

Object* CloneObjectAtPoseBeforeAwake(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                     CloneBeforeAwakeCallback beforeAwake, void* context)
{
    return CloneAtPose(source, nullptr, position, rotation, beforeAwake, context);
}
