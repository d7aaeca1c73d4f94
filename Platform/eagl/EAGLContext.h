// OpenGL ES rendering contexts in the shape of the phone's context kit, on EGL: one
// surfaceless display, contexts for API 2 or 3, optionally in a share group (objects
// such as textures are seen by every context of the group), current per thread.
#pragma once

#include <memory>
#include <vector>

enum EAGLRenderingAPI
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

class EAGLContext;

// The contexts whose objects are shared. Held by every context of the group.
class EAGLSharegroup
{
public:
    // A context of the group that is still alive (null when none is).
    void* GetShareContext() const;

private:
    friend class EAGLContext;
    std::vector<EAGLContext*> m_Contexts;
};

class EAGLContext
{
public:
    // Null when the platform cannot make such a context (the reason is logged). A null
    // sharegroup starts a new group.
    static EAGLContext* Create(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI GetAPI() const { return m_API; }
    const std::shared_ptr<EAGLSharegroup>& GetSharegroup() const { return m_Sharegroup; }
    // The EGL context handle.
    void* GetNativeContext() const { return m_Context; }

    // Makes the context current on the calling thread (null releases the current one).
    static bool SetCurrentContext(EAGLContext* context);
    static EAGLContext* CurrentContext();

    // The EGL display every context lives on (initialised on first use; null when EGL has
    // no surfaceless display here).
    static void* GetDisplay();

private:
    EAGLContext() = default;

    EAGLRenderingAPI m_API = kEAGLRenderingAPIOpenGLES2;
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    void* m_Context = nullptr;
};
