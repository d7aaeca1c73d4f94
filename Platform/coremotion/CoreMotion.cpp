#include "Platform/coremotion/CoreMotion.h"

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace {
std::mutex s_ManagersMutex;
std::vector<CMMotionManager*> s_Managers;
std::unique_ptr<CMGyroData> s_Gyro;
std::unique_ptr<CMDeviceMotion> s_DeviceMotion;
} // namespace

// Returns once the queue has run every operation added before: it runs them in order.
static void WaitForQueue(NSOperationQueue* queue)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    queue->addOperationWithBlock([&done] { done.set_value(); });
    finished.wait();
}

CMMotionManager::CMMotionManager()
{
    std::lock_guard<std::mutex> lock(s_ManagersMutex);
    s_Managers.push_back(this);
}

CMMotionManager::~CMMotionManager()
{
    stopAccelerometerUpdates();
    std::lock_guard<std::mutex> lock(s_ManagersMutex);
    s_Managers.erase(std::remove(s_Managers.begin(), s_Managers.end(), this), s_Managers.end());
}

bool CMMotionManager::isGyroAvailable() const
{
    return s_Gyro != nullptr;
}

bool CMMotionManager::isDeviceMotionAvailable() const
{
    return s_DeviceMotion != nullptr;
}

void CMMotionManager::startAccelerometerUpdatesToQueue(NSOperationQueue* queue, AccelerometerHandler handler)
{
    std::lock_guard<std::mutex> lock(s_ManagersMutex);
    m_Queue = queue;
    m_Handler = std::move(handler);
}

void CMMotionManager::stopAccelerometerUpdates()
{
    NSOperationQueue* queue = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_ManagersMutex);
        queue = m_Queue;
        m_Queue = nullptr;
    }
    // Samples already on their way are handled before the handler goes.
    if (queue != nullptr)
        WaitForQueue(queue);
    std::lock_guard<std::mutex> lock(s_ManagersMutex);
    m_Handler = nullptr;
}

const CMGyroData* CMMotionManager::gyroData() const
{
    return m_GyroActive ? s_Gyro.get() : nullptr;
}

const CMDeviceMotion* CMMotionManager::deviceMotion() const
{
    return m_DeviceMotionActive ? s_DeviceMotion.get() : nullptr;
}

void CMFeedAccelerometerSample(double x, double y, double z, double timestamp)
{
    std::lock_guard<std::mutex> lock(s_ManagersMutex);
    CMAccelerometerData data;
    data.acceleration = {x, y, z};
    data.timestamp = timestamp;
    for (CMMotionManager* manager : s_Managers) {
        if (manager->m_Queue != nullptr && manager->m_Handler) {
            CMMotionManager::AccelerometerHandler handler = manager->m_Handler;
            manager->m_Queue->addOperationWithBlock([handler, data] { handler(data); });
        }
    }
}

void CMWaitForAccelerometerHandlers()
{
    std::vector<NSOperationQueue*> queues;
    {
        std::lock_guard<std::mutex> lock(s_ManagersMutex);
        for (CMMotionManager* manager : s_Managers) {
            if (manager->m_Queue != nullptr)
                queues.push_back(manager->m_Queue);
        }
    }
    for (NSOperationQueue* queue : queues)
        WaitForQueue(queue);
}

void CMSetGyroData(const CMGyroData* data)
{
    s_Gyro = data != nullptr ? std::make_unique<CMGyroData>(*data) : nullptr;
}

void CMSetDeviceMotion(const CMDeviceMotion* motion)
{
    s_DeviceMotion = motion != nullptr ? std::make_unique<CMDeviceMotion>(*motion) : nullptr;
}
