#include "Platform/coremotion/CoreMotion.h"

#include <pthread.h>

#include <algorithm>
#include <memory>

namespace {
std::mutex s_ManagersMutex;
std::vector<CMMotionManager*> s_Managers;
std::unique_ptr<CMGyroData> s_Gyro;
std::unique_ptr<CMDeviceMotion> s_DeviceMotion;
} // namespace

NSOperationQueue::NSOperationQueue(const std::string& name)
{
    m_Thread = std::thread([this] { Run(); });
    pthread_setname_np(m_Thread.native_handle(), name.substr(0, 15).c_str());
}

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void NSOperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    m_Changed.notify_all();
}

void NSOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void NSOperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_Stop || !m_Operations.empty(); });
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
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
        queue->WaitUntilAllOperationsAreFinished();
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
            manager->m_Queue->AddOperation([handler, data] { handler(data); });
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
        queue->WaitUntilAllOperationsAreFinished();
}

void CMSetGyroData(const CMGyroData* data)
{
    s_Gyro = data != nullptr ? std::make_unique<CMGyroData>(*data) : nullptr;
}

void CMSetDeviceMotion(const CMDeviceMotion* motion)
{
    s_DeviceMotion = motion != nullptr ? std::make_unique<CMDeviceMotion>(*motion) : nullptr;
}
