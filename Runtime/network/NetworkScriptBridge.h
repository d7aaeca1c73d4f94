// What the network views ask of the scripting layer: finding a script's RPC method and its
// parameter kinds, invoking it with decoded arguments, and running a script's
// "OnSerializeNetworkView" and "OnNetworkInstantiate". The scripting layer installs the
// bridge at start-up; without one no script method is found and scripts send no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/network/NetworkViewLink.h"

class BitStream;
class Component;

// The parameter kinds a call may carry, by the element type codes of the managed runtime.
enum RPCParameterKind : int32_t
{
    kRPCParameterUnsupported = 0,
    kRPCParameterBool,
    kRPCParameterByte,
    kRPCParameterInt,
    kRPCParameterFloat,
    kRPCParameterString,
    kRPCParameterNetworkPlayer,
    kRPCParameterNetworkViewID,
    kRPCParameterVector3,
    kRPCParameterQuaternion,
    kRPCParameterMessageInfo,
    kRPCParameterArray,
};

struct RPCParameterType
{
    RPCParameterKind kind = kRPCParameterUnsupported;
    // The element kind of an array parameter.
    RPCParameterKind element = kRPCParameterUnsupported;
};

// A method as the bridge found it; handle is the bridge's own.
struct RPCMethod
{
    void* handle = nullptr;
    std::string name;
    std::string className;
    std::vector<RPCParameterType> parameters;
};

// One decoded argument: value points at the decoded value in the call's arena (an array:
// count elements of the element kind; a text: UTF-8 of count bytes, or null for none).
struct RPCArgument
{
    RPCParameterType type;
    const void* value = nullptr;
    uint32_t count = 0;
};

class INetworkScriptBridge
{
public:
    virtual ~INetworkScriptBridge() = default;
    // 1 found with the RPC attribute (method filled), 0 absent, -1 an error was logged.
    virtual int FindRPCMethod(Component& script, const char* name, RPCMethod& method) = 0;
    // Runs the method on the script with the arguments; false when it threw.
    virtual bool InvokeRPCMethod(Component& script, const RPCMethod& method,
                                 const std::vector<RPCArgument>& arguments) = 0;
    // The script's "OnSerializeNetworkView" over the serializer; true when it wrote a value.
    virtual bool SerializeScript(Component& script, BitStream& serializer, const NetworkMessageInfo& info) = 0;
    // The script's "OnNetworkInstantiate" method; false (method untouched) when it has none.
    virtual bool FindOnNetworkInstantiate(Component& script, RPCMethod& method) = 0;
    // Whether the script component has its script instance.
    virtual bool HasScriptInstance(Component& script) = 0;
};

INetworkScriptBridge* GetNetworkScriptBridge();
void SetNetworkScriptBridge(INetworkScriptBridge* bridge);
