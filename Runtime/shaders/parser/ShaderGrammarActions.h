// The work of the grammar's actions (ShaderGrammar.y): building the parsed records from
// token values. Functions taking a token string consume it (the string is released); a
// token string passed by pointer is released and cleared in place, for actions inside a
// rule whose symbols stay on the parser's stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/shaders/parser/ShaderParserInternal.h"

namespace ShaderDesc {
ParserShader& CurrentShader();
// The shader's name: also the current shader name of messages.
void SetShaderName(ParserTokenString* name);

ParserState* TopState();
ParserState* PushStateCopy();
// Pops the top state and frees it.
void PopState();
// A pass begins: programs written before it are discarded.
void ClearProgramSlots();

ParserSubShader* MakeSubShader(ParserPassItemList* items);
ParserPass* MakePass(std::vector<ParserTextureStage>* stages);

EngineString TakeString(ParserTokenString& string);
// Upper-cases ASCII letters only.
EngineString TakeUpperCaseString(ParserTokenString& string);
int32_t TakePropertyId(ParserTokenString& name);
StateValue TakeValue(StateValue* value);
ParserColor TakeColor(ParserColor* color);
ParserColor* MakeColor(StateValue* r, StateValue* g, StateValue* b, StateValue* a);

// Entries of `from` whose name is not in `into` yet are added; `from` is freed.
void MergeTags(TagMap& into, TagMap* from);
// Entry [tag id of name] = tag id of value, replacing an earlier entry of the name.
void SetTag(TagMap& tags, ParserTokenString& name, ParserTokenString& value);
void BindChannel(ChannelBindings& bindings, ParserTokenString& sourceName, int32_t target, bool validate);

ParserProperty& AddProperty(std::vector<ParserProperty>& properties, ParserStringList* attributes,
                            ParserTokenString& name, ParserTokenString& description, int32_t type);
void SetVector(ParserProperty& property, ParserVector* vector);
void WarnTextureMatrix(ParserTokenString& name);
uint32_t MakeCombiner(int32_t scale, int32_t firstSource, int32_t operation, int32_t secondSource);

// Float to integer conversions that clamp to the target's range first (NaN gives 0).
int32_t TruncateToInt32(float value);
// The blob index is the number as an unsigned 32-bit integer, kept in a signed field.
int32_t TruncateToBlobIndex(float value);

// "Program <type> { ... }": the list goes to the slot of the type.
void StoreProgram(ParserTokenString& type, ParserSubProgramList* list);
// "SubProgram <platform> {": whether its body builds a record (the platform filter).
void BeginSubProgram(ParserTokenString* platform);
void EndSubProgram(ParserSubProgramList& list, ParserSubProgram* record);
// Sub-program items; a null record (a skipped sub-program) only releases the strings.
void SetCode(ParserSubProgram* record, ParserTokenString& code);
void AddValue(ParserSubProgram* record, ParserTokenString& name, float index, int32_t arraySize, int32_t type,
              int32_t columns);
void AddMatrix(ParserSubProgram* record, ParserTokenString& name, float index, int32_t arraySize, int32_t type,
               int32_t rows);
void AddTexture(ParserSubProgram* record, ParserTokenString& name, int32_t textureIndex, int32_t samplerIndex,
                int32_t dimension);

// The automaton's stack storage (label 20).
void* AllocateParserStack(size_t size);
void FreeParserStack(void* block);
} // namespace ShaderDesc
