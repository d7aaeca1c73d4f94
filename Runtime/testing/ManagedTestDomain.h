// A managed domain for test programs: the metadata file written for this program into a
// temporary Data folder, the domain started on it with every internal call registered,
// the scripting bridge and the script assembly manager, as the player starts them.
#pragma once

#include <string>
#include <vector>

class ScriptAssemblyManager;

struct ManagedTestDomainOptions
{
    // Start the delayed-call and tag managers when the engine has not made them.
    bool delayedCallManager = false;
    bool tagManager = false;
    // When set, receives the messages logged while the domain starts.
    std::vector<std::string>* startupMessages = nullptr;
};

// Starts the domain in a temporary folder named after name; false when it cannot start.
bool StartManagedTestDomain(const char* name, const ManagedTestDomainOptions& options = {});

// For a test program's afterStart step: -1 (run the tests) when the domain started, else 1
// (the program fails) with the folder removed.
int StartManagedTestDomainForTests(const char* name, const ManagedTestDomainOptions& options = {});

// The script assembly manager of the started domain.
ScriptAssemblyManager& GetManagedTestDomainManager();

// Removes the temporary folder (the domain itself ends with the engine's clean-up).
void RemoveManagedTestDomainFolder();
