#include "Scripting/CueAudio/CueAudioSheet.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/CueAudio/CueAudioEx.h"

namespace CueAudio {

using System::String;

Ref<CueAudioSheet> CueAudioSheet::LoadAcbFile(Ref<String> acbFile, Ref<String> awbFile)
{
    if (String::IsNullOrEmpty(acbFile))
        return nullptr;
    Ref<String> acb = CueAudioEx::ResolvePath(acbFile);
    Ref<String> awb = CueAudioEx::ResolvePath(awbFile);
    void* handle =
        TARNIC_ICALL(void* (*)(String*, String*),
                     "CueAudio.CueAudioSheet::CueAudioSheet_Load(System.String,System.String)")(acb.Get(), awb.Get());
    if (handle == nullptr)
        return nullptr;
    Ref<CueAudioSheet> sheet = TarnicNew<CueAudioSheet>();
    sheet->m_Handle = handle;
    return sheet;
}

void CueAudioSheet::Dispose()
{
    if (m_Handle == nullptr)
        return;
    TARNIC_ICALL(void (*)(void*), "CueAudio.CueAudioSheet::CueAudioSheet_Release(System.IntPtr)")(m_Handle);
    m_Handle = nullptr;
}

} // namespace CueAudio

using CueAudio::CueAudioSheet;

TARNIC_DEFINE_CLASS(CueAudio::CueAudioSheet, "CueAudio", "CueAudioSheet", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, CueAudioSheet, m_Handle);
    TARNIC_METHOD(b, CueAudioSheet, LoadAcbFile);
    TARNIC_METHOD(b, CueAudioSheet, Dispose);
})
