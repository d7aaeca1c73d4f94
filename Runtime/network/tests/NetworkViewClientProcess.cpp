// The client side of the network view test that runs in a child process: connects to the
// parent's server on 127.0.0.1, keeps a view with id 5 on its Transform and ends once the
// server's state has arrived (0), or after about five seconds without it (1).
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Runtime/network/NetworkView.h"
#include "Runtime/network/tests/NetworkTestSupport.h"

int RunNetworkViewClient(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], kNetworkViewClientMode) != 0)
        return -1;
    const uint16_t port = static_cast<uint16_t>(std::atoi(argv[2]));
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    auto* delayed = static_cast<DelayedCallManager*>(
        CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    SetManagerInContext(ManagerContext::kDelayedCallManager, delayed);
    auto* manager = static_cast<NetworkManager*>(
        CreateObjectByClassID(NetworkManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    manager->Reset();
    manager->SetBindHost("127.0.0.1");
    SetManagerInContext(ManagerContext::kNetworkManager, manager);

    auto* object = static_cast<GameObject*>(
        CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    object->Reset();
    object->SetSelfActiveFlag(true);
    object->AwakeAfterLoad(4);
    auto* transform =
        static_cast<Transform*>(CreateObjectByClassID(Transform::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    transform->Reset();
    object->AppendComponent(*transform);
    auto* view = static_cast<NetworkView*>(
        CreateObjectByClassID(NetworkView::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    view->Reset();
    view->SetObserved(transform);
    object->AppendComponent(*view);
    NetworkViewID id;
    id.SetAllocatedID(5);
    view->SetViewID(id);

    int result = 1;
    if (manager->Connect("127.0.0.1", port, "") == 0) {
        for (int i = 0; i < 2500; ++i) {
            PlayerLoop();
            const Vector3f position = transform->GetLocalPosition();
            if (manager->IsClient() && position.x == 1.0f && position.y == 2.0f && position.z == 3.0f) {
                result = 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    manager->Disconnect(100);
    object->RemoveComponentAtIndex(1);
    DestroySingleObject(view);
    object->RemoveComponentAtIndex(0);
    DestroySingleObject(transform);
    DestroySingleObject(object);
    SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
    DestroySingleObject(manager);
    SetManagerInContext(ManagerContext::kDelayedCallManager, nullptr);
    DestroySingleObject(delayed);
    SetManagerInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
    return result;
}
