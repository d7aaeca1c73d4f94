// The kit's tasks: base and light CPU tasks, the task manager that counts references and
// hands ready tasks to the CPU dispatcher, and the dispatcher the application provides.
#pragma once

#include <atomic>
#include <cstdint>

namespace physx {

class PxTaskManager;

class PxBaseTask
{
public:
    virtual ~PxBaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual int32_t getReference() const = 0;
    // Called by the dispatcher after run.
    virtual void release() = 0;
    PxTaskManager* getTaskManager() const { return mTm; }

protected:
    uint16_t mEventID = 0xFFFF;
    uint16_t mProfileStat = 0;
    PxTaskManager* mTm = nullptr;
    friend class PxTaskManager;
};

// A task that becomes ready when its reference count drops to zero; releasing it removes
// one reference from its continuation.
class PxLightCpuTask : public PxBaseTask
{
public:
    void setContinuation(PxTaskManager& manager, PxBaseTask* continuation);
    PxBaseTask* getContinuation() const { return mCont; }
    void addReference() override;
    void removeReference() override;
    int32_t getReference() const override { return mRefCount.load(); }
    void release() override;

protected:
    PxBaseTask* mCont = nullptr;
    std::atomic<int32_t> mRefCount{0};
    friend class PxTaskManager;
};

class PxCpuDispatcher
{
public:
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
    virtual ~PxCpuDispatcher() = default;
};

class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher& dispatcher) : m_Dispatcher(&dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }
    void addReference(PxLightCpuTask& task) { task.mRefCount.fetch_add(1); }
    // The task goes to the dispatcher when its count reaches zero.
    void decrReference(PxLightCpuTask& task)
    {
        if (task.mRefCount.fetch_sub(1) == 1)
            m_Dispatcher->submitTask(task);
    }

private:
    PxCpuDispatcher* m_Dispatcher;
};

inline void PxLightCpuTask::setContinuation(PxTaskManager& manager, PxBaseTask* continuation)
{
    mRefCount.store(1);
    mCont = continuation;
    mTm = &manager;
    if (mCont != nullptr)
        mCont->addReference();
}

inline void PxLightCpuTask::addReference()
{
    mTm->addReference(*this);
}

inline void PxLightCpuTask::removeReference()
{
    mTm->decrReference(*this);
}

inline void PxLightCpuTask::release()
{
    if (mCont != nullptr)
        mCont->removeReference();
}

} // namespace physx
