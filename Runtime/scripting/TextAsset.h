// TextAsset (class 49): a block of text or raw bytes shipped with the data; the base of
// script objects and shaders, which keep their source in it.
#pragma once

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/NamedObject.h"

class TextAsset : public NamedObject
{
    VORLA_OBJECT_CLASS(TextAsset, NamedObject, 49)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    TextAsset(MemoryLabel label, CreationMode mode);

    virtual bool SetScript(const EngineString& text, bool flag);
    virtual void SetScriptText(const EngineString& text) { SetScript(text, false); }
    // Empty here; a script object answers its class name.
    virtual const EngineString& GetScriptClassName() const;

    const EngineString& GetScript() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const char* path) { m_PathName = path; }

protected:
    EngineString m_PathName;
    EngineString m_Script;
};
