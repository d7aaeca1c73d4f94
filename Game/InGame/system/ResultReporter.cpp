#include "Game/InGame/system/ResultReporter.h"

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game::InGame {

namespace {

Ref<Array<Ref<System::String>>> ReportNames(const char* prefix, int32_t count)
{
    Ref<Array<Ref<System::String>>> names = Array<Ref<System::String>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        names[i] = tarnic_string_new((std::string(prefix) + std::to_string(i)).c_str());
    return names;
}

Ref<Array<int32_t>> ReportRow(int32_t first, int32_t count)
{
    Ref<Array<int32_t>> row = Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
        row[i] = first + i;
    return row;
}

bool CheckReportIndex(const char* what, int32_t index, Ref<Array<Ref<System::String>>> table)
{
    if (index >= 0 && index < table->GetLength())
        return true;
    const std::string message = std::string("ResultReporter: ") + what + " " + std::to_string(index) + " outside 0-" +
                                std::to_string(table->GetLength() - 1);
    VorlaEngine::Debug::LogError(tarnic_string_new(message.c_str()));
    return false;
}

} // namespace

ResultReporter::Statics& ResultReporter::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ResultReporter::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.scoreBoards = ReportNames("vorla.board.", 11);
    s.events = ReportNames("vorla.event.", 8);
    s.stageClearEvent = ReportRow(2, 5);
    s.stageBoards = Array<Ref<Array<int32_t>>>::New(2);
    s.stageBoards[0] = ReportRow(1, 5);
    s.stageBoards[1] = ReportRow(6, 5);
    s.eventCounts = Array<int32_t>::New(s.events->GetLength());
}

void ResultReporter::ReportScore(int32_t board, int64_t)
{
    CheckReportIndex("score board", board, GetStatics().scoreBoards);
}

void ResultReporter::ReportEvent(int32_t index)
{
    Statics& s = GetStatics();
    if (CheckReportIndex("event", index, s.events))
        s.eventCounts[index] += 1;
}

} // namespace Game::InGame

using Game::InGame::ResultReporter;

TARNIC_DEFINE_CLASS(Game::InGame::ResultReporter, "Game.InGame", "ResultReporter", [](TarnicClassBuilder& b) {
    b.Statics<ResultReporter::Statics>();
    TARNIC_STATIC_FIELD(b, ResultReporter::Statics, scoreBoards);
    TARNIC_STATIC_FIELD(b, ResultReporter::Statics, events);
    TARNIC_STATIC_FIELD(b, ResultReporter::Statics, stageClearEvent);
    TARNIC_STATIC_FIELD(b, ResultReporter::Statics, stageBoards);
    TARNIC_STATIC_FIELD(b, ResultReporter::Statics, eventCounts);
    b.StaticConstructor(&ResultReporter::StaticConstructor);
    TARNIC_METHOD(b, ResultReporter, Initialize);
    TARNIC_METHOD(b, ResultReporter, ReportScore);
    TARNIC_METHOD(b, ResultReporter, ReportEvent);
})
