#include "Game/framework/sound/SoundCueTable.h"

#include "Game/framework/sound/SoundCueData.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game {

using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

SoundCueRecord::SoundCueRecord(Ref<String> recordName, int32_t recordId, Ref<String> recordComment)
    : name(recordName), id(recordId), comment(recordComment)
{
}

SoundCueSheetRecord::SoundCueSheetRecord(Ref<String> recordName, int32_t recordId, Ref<String> recordComment,
                                         Ref<String> acb, Ref<String> awb, Ref<String> text)
    : SoundCueRecord(recordName, recordId, recordComment), acbFile(acb), awbFile(awb), text3(text),
      cues(TarnicNew<Dictionary<int32_t, Ref<SoundCueRecord>>>())
{
}

SoundAcfRecord::SoundAcfRecord(Ref<String> recordName, int32_t recordId, Ref<String> recordComment, Ref<String> path,
                               Ref<String> secondText, Ref<String> thirdText)
    : SoundCueRecord(recordName, recordId, recordComment), filePath(path),
      cueSheets(TarnicNew<List<Ref<SoundCueSheetRecord>>>()), text2(secondText), text3(thirdText),
      names(TarnicNew<List<Ref<String>>>()), foundPath(String::get_Empty())
{
}

SoundCueTable::Statics& SoundCueTable::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void SoundCueTable::StaticConstructor()
{
    namespace Data = SoundCueData;
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    Ref<String> empty = String::get_Empty();
    Ref<SoundAcfRecord> acf =
        TarnicNew<SoundAcfRecord>(tarnic_string_new(Data::kAcfName), 0, empty, tarnic_string_new(Data::kAcfFile),
                                  tarnic_string_new(Data::kAcfText2), tarnic_string_new(Data::kAcfText3));
    s.instance = acf;
    for (const char* name : Data::kAcfNames)
        acf->names->Add(tarnic_string_new(name));
    acf->cueSheets->Clear();
    for (int32_t sheetId = 0; sheetId < Data::kSheetCount; ++sheetId) {
        const Data::Sheet& data = Data::kSheets[sheetId];
        Ref<SoundCueSheetRecord> sheet = TarnicNew<SoundCueSheetRecord>(
            tarnic_string_new(data.name), sheetId, empty, tarnic_string_new(data.acbFile),
            tarnic_string_new(data.awbFile), tarnic_string_new(data.text3));
        acf->cueSheets->Add(sheet);
        for (int32_t r = 0; r < data.rangeCount; ++r) {
            for (int32_t id = data.ranges[r].first; id <= data.ranges[r].last; ++id) {
                Ref<SoundCueRecord> cue =
                    TarnicNew<SoundCueRecord>(tarnic_string_new(Data::CueName(sheetId, id).c_str()), id, empty);
                sheet->cues->Add(id, cue);
            }
        }
    }
}

} // namespace Game

using Game::SoundAcfRecord;
using Game::SoundCueRecord;
using Game::SoundCueSheetRecord;
using Game::SoundCueTable;

TARNIC_DEFINE_CLASS(Game::SoundCueRecord, "Game", "SoundCueRecord", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, SoundCueRecord, name);
    TARNIC_FIELD(b, SoundCueRecord, id);
    TARNIC_FIELD(b, SoundCueRecord, comment);
})
TARNIC_DEFINE_CLASS(Game::SoundCueSheetRecord, "Game", "SoundCueSheetRecord", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, SoundCueSheetRecord, acbFile);
    TARNIC_FIELD(b, SoundCueSheetRecord, awbFile);
    TARNIC_FIELD(b, SoundCueSheetRecord, text3);
    TARNIC_FIELD(b, SoundCueSheetRecord, cues);
})
TARNIC_DEFINE_CLASS(Game::SoundAcfRecord, "Game", "SoundAcfRecord", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, SoundAcfRecord, filePath);
    TARNIC_FIELD(b, SoundAcfRecord, cueSheets);
    TARNIC_FIELD(b, SoundAcfRecord, text2);
    TARNIC_FIELD(b, SoundAcfRecord, text3);
    TARNIC_FIELD(b, SoundAcfRecord, names);
    TARNIC_FIELD(b, SoundAcfRecord, foundPath);
})
TARNIC_DEFINE_CLASS(Game::SoundCueTable, "Game", "SoundCueTable", [](TarnicClassBuilder& b) {
    typedef SoundCueTable::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, instance);
    b.StaticConstructor(&SoundCueTable::StaticConstructor);
    TARNIC_METHOD(b, SoundCueTable, get_Instance);
})
