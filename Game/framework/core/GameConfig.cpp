#include "Game/framework/core/GameConfig.h"

#include <string>

#include "Game/app/GameManager.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game {

namespace {

using System::String;
using VorlaEngine::Color;
using VorlaEngine::Vector3;

typedef Ref<Array<Ref<String>>> Strings;

Strings StringsOf(std::initializer_list<const char*> texts)
{
    Strings row = Array<Ref<String>>::New(static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        row[i++] = tarnic_string_new(text);
    return row;
}

Ref<Array<int32_t>> IntsOf(std::initializer_list<int32_t> values)
{
    Ref<Array<int32_t>> row = Array<int32_t>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t value : values)
        row[i++] = value;
    return row;
}

// Entry 0 is empty; entries 1..72 are the UI's texts, "<prefix> <n>" until the screens
// that show them bring their own wording.
Strings TextTable(const char* prefix)
{
    Strings table = Array<Ref<String>>::New(GameConfig::kTextCount);
    table[0] = String::get_Empty();
    for (int32_t i = 1; i < GameConfig::kTextCount; ++i)
        table[i] = tarnic_string_new((std::string(prefix) + " " + std::to_string(i)).c_str());
    return table;
}

Ref<Array<GameConfig::Dialog>> DialogTable(const char* const (&messages)[6], const float (&sizes)[6][2])
{
    Ref<Array<GameConfig::Dialog>> table = Array<GameConfig::Dialog>::New(GameConfig::kDialogCount);
    for (int32_t i = 0; i < GameConfig::kDialogCount; ++i) {
        GameConfig::Dialog& dialog = table[i];
        dialog.message = tarnic_string_new(messages[i]);
        dialog.width = sizes[i][0];
        dialog.height = sizes[i][1];
    }
    return table;
}

const char* const kJapaneseDialogs[6] = {
    // エピローグをスキップしますか？ (skip the epilogue)
    "\xE3\x82\xA8\xE3\x83\x94\xE3\x83\xAD\xE3\x83\xBC\xE3\x82\xB0\xE3\x82\x92\xE3\x82\xB9\xE3\x82\xAD"
    "\xE3\x83\x83\xE3\x83\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F",
    // スタッフロールをスキップしますか？ (skip the credits)
    "\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\x83\xE3\x83\x95\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\xAB\xE3\x82\x92"
    "\xE3\x82\xB9\xE3\x82\xAD\xE3\x83\x83\xE3\x83\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B"
    "\xEF\xBC\x9F",
    // 全ステージクリアおめでとうございます！設定を変更しますか？ (the completion question of the menu)
    "\xE5\x85\xA8\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82\xB8\xE3\x82\xAF\xE3\x83\xAA\xE3\x82\xA2"
    "\xE3\x81\x8A\xE3\x82\x81\xE3\x81\xA7\xE3\x81\xA8\xE3\x81\x86\xE3\x81\x94\xE3\x81\x96\xE3\x81\x84"
    "\xE3\x81\xBE\xE3\x81\x99\xEF\xBC\x81\xE8\xA8\xAD\xE5\xAE\x9A\xE3\x82\x92\xE5\xA4\x89\xE6\x9B\xB4"
    "\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F",
    // ゲームを中断してタイトルに戻りますか？ (the pause menu's quit question)
    "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x82\x92\xE4\xB8\xAD\xE6\x96\xAD\xE3\x81\x97\xE3\x81\xA6"
    "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB\xE3\x81\xAB\xE6\x88\xBB\xE3\x82\x8A\xE3\x81\xBE"
    "\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F",
    // 通信エラーが発生しました (a notice)
    "\xE9\x80\x9A\xE4\xBF\xA1\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE3\x81\x8C\xE7\x99\xBA\xE7\x94\x9F"
    "\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F",
    // 完了しました (a notice)
    "\xE5\xAE\x8C\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F",
};
const char* const kOtherDialogs[6] = {
    "Skip the epilogue?",
    "Skip the staff roll?",
    "Congratulations on clearing every stage! Change the setting now?",
    "Quit the game and return to the title?",
    "The connection failed.",
    "Done.",
};
const float kJapaneseDialogSizes[6][2] = {{450, 180}, {450, 180}, {450, 250}, {450, 250}, {450, 180}, {450, 180}};
const float kOtherDialogSizes[6][2] = {{450, 180}, {450, 180}, {450, 340}, {450, 230}, {450, 200}, {450, 200}};

} // namespace

GameConfig::Statics& GameConfig::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GameConfig::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.farFuture = System::DateTime::FromParts(2099, 1, 1);
    s.vectorZero = Vector3(0, 0, 0);
    s.vectorOne = Vector3(1, 1, 1);
    s.vectorUp = Vector3(0, 1, 0);
    s.vectorDown = Vector3(0, -1, 0);
    s.vectorForward = Vector3(0, 0, 1);
    s.vectorBack = Vector3(0, 0, -1);
    s.vectorRight = Vector3(1, 0, 0);
    s.vectorLeft = Vector3(-1, 0, 0);
    s.vector2Zero = VorlaEngine::Vector2(0, 0);
    s.vector2One = VorlaEngine::Vector2(1, 1);
    s.colorWhite = Color(1, 1, 1, 1);
    s.colorBlack = Color(0, 0, 0, 1);
    s.colorClearWhite = Color(1, 1, 1, 0);
    s.colorClear = Color(0, 0, 0, 0);
    s.colorGrey = Color(0.5f, 0.5f, 0.5f, 1);
    s.rotationIdentity = VorlaEngine::Quaternion(0, 0, 0, 1);
    s.gameplayValues = IntsOf({3, 5, 8, 12});
    Ref<Array<Vector2i>> sizes = Array<Vector2i>::New(4);
    sizes[0] = Vector2i(450, 800);
    sizes[1] = Vector2i(540, 960);
    sizes[2] = Vector2i(720, 1280);
    sizes[3] = Vector2i(720, 1280);
    s.renderSizes = sizes;
    s.qualitySettings = IntsOf({0, 0, 1, 2});
    s.environmentValues = IntsOf({1, 2, 4, 8});
    s.controlValues = IntsOf({60, 120, 180, 240, 300});
    // The files the sound service writes and loads: sheet slot N is "Sound/SheetN".
    Ref<Array<Ref<TarnicArray>>> sheets = Array<Ref<TarnicArray>>::New(kCueSheetCount);
    for (int32_t i = 0; i < kCueSheetCount; ++i) {
        const std::string base = "Sound/Sheet" + std::to_string(i);
        sheets[i] = StringsOf({(base + ".cue").c_str(), (base + ".bank").c_str()}).Get();
    }
    s.cueSheets = sheets;
    s.stageValues = IntsOf({90, 120, 150, 180, 240});
    s.stageMusic = IntsOf({1, 2, 3, 4, 5});
    s.shadowResolutions = IntsOf({512, 1024, 2048, 2048});
    s.overlayValues = Array<float>::New(4);
    s.overlayValues[0] = 0.5f;
    s.overlayValues[1] = 0.65f;
    s.overlayValues[2] = 0.8f;
    s.overlayValues[3] = 0.8f;
    s.stateNames = StringsOf({kScreenFaderState, kPropertyFaderState});
    s.resultTitle = StringsOf({"RESULT"});
    s.resultCaption = StringsOf({"STAGE CLEAR"});
    s.resultModes = StringsOf({"NORMAL", "EXPERT"});
    s.resultRanks = StringsOf({"NEW RECORD", "BEST"});
    s.shareFormatsJapanese = StringsOf({"ステージ{0} {1} スコア{2} {3}"});
    s.shareModesJapanese = StringsOf({"ノーマル", "エキスパート"});
    s.shareFormatsOther = StringsOf({"STAGE {0} {1} SCORE {2} {3}"});
    s.stageNumbers = IntsOf({1, 2, 3, 4, 5});
    // The stage scenes follow the in-game scene (build index 4).
    s.stageScenes = IntsOf({5, 6, 7, 8, 9});
    Ref<Array<Color>> accents = Array<Color>::New(3);
    accents[0] = Color(230 / 255.0f, 66 / 255.0f, 66 / 255.0f, 1);
    accents[1] = Color(78 / 255.0f, 131 / 255.0f, 237 / 255.0f, 1);
    accents[2] = Color(213 / 255.0f, 0 / 255.0f, 226 / 255.0f, 1);
    s.accentColours = accents;
    s.textsJapanese = TextTable("\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"); // テキスト
    s.textsOther = TextTable("Text");
    s.dialogsJapanese = DialogTable(kJapaneseDialogs, kJapaneseDialogSizes);
    s.dialogsOther = DialogTable(kOtherDialogs, kOtherDialogSizes);
}

Ref<Array<Ref<String>>> GameConfig::GetTexts()
{
    const bool japanese = GameManager::GetStatics().SystemLanguage == GameManager::kLanguageJapanese;
    return japanese ? GetStatics().textsJapanese : GetStatics().textsOther;
}

Ref<Array<Ref<String>>> GameConfig::GetCueSheet(int32_t slot)
{
    return TarnicCast<Array<Ref<String>>>(GetStatics().cueSheets[slot].Get());
}

Ref<Array<GameConfig::Dialog>> GameConfig::GetDialogs()
{
    const bool japanese = GameManager::GetStatics().SystemLanguage == GameManager::kLanguageJapanese;
    return japanese ? GetStatics().dialogsJapanese : GetStatics().dialogsOther;
}

} // namespace Game

using Game::GameConfig;

TARNIC_DEFINE_STRUCT(Game::GameConfig::Dialog, "Game", "Dialog", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&GameConfig::StaticClass);
    TARNIC_STRUCT_FIELD(b, GameConfig::Dialog, message);
    TARNIC_STRUCT_FIELD(b, GameConfig::Dialog, width);
    TARNIC_STRUCT_FIELD(b, GameConfig::Dialog, height);
})
TARNIC_DEFINE_CLASS(Game::GameConfig, "Game", "GameConfig", [](TarnicClassBuilder& b) {
    typedef GameConfig::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, renderSizes);
    TARNIC_STATIC_FIELD(b, S, qualitySettings);
    TARNIC_STATIC_FIELD(b, S, cueSheets);
    TARNIC_STATIC_FIELD(b, S, stageMusic);
    TARNIC_STATIC_FIELD(b, S, shadowResolutions);
    TARNIC_STATIC_FIELD(b, S, overlayValues);
    TARNIC_STATIC_FIELD(b, S, stateNames);
    TARNIC_STATIC_FIELD(b, S, stageScenes);
    TARNIC_STATIC_FIELD(b, S, textsJapanese);
    TARNIC_STATIC_FIELD(b, S, textsOther);
    TARNIC_STATIC_FIELD(b, S, dialogsJapanese);
    TARNIC_STATIC_FIELD(b, S, dialogsOther);
    b.StaticConstructor(&GameConfig::StaticConstructor);
    TARNIC_METHOD(b, GameConfig, GetTexts);
    TARNIC_METHOD(b, GameConfig, GetDialogs);
    TARNIC_METHOD(b, GameConfig, GetCueSheet);
})
