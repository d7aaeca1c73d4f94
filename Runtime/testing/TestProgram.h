// The start of every test program: which part of the engine runs before its tests, in the
// order the player starts it, and the program's own steps around it. A test folder states
// its start once, at namespace scope of one of its files:
//
//     VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel, .registerClasses = &RegisterMyClasses});
//
// A program that states nothing runs its tests with GoogleTest alone.
#pragma once

enum class TestStartup
{
    kNone,           // GoogleTest only
    kCallbacks,      // the start-up callbacks, and the clean-up callbacks after the tests
    kObjectModel,    // the callbacks, then the class, message and manager registries and the class callbacks
    kEngine,         // the player's engine start-up (InitializeEngine)
    kEngineGraphics, // the engine start-up and its graphics part (InitializeEngineGraphics)
};

struct TestProgram
{
    TestStartup startup = TestStartup::kNone;
    // The memory manager starts first and stops last.
    bool memory = false;
    // The runtime's start-up (main thread, memory manager, file system, callbacks) in place
    // of the start-up callbacks alone, and its clean-up at the end.
    bool runtime = false;
    // Closes message registration after the class callbacks (the post-initialize callbacks,
    // then FinishMessageRegistration), as the player's graphics start-up does. Implied by
    // kEngineGraphics.
    bool finishMessages = false;
    // Adds the program's test classes to the registration table, before the engine's own:
    // an engine class described without code then leaves its id to them.
    void (*registerClasses)() = nullptr;
    // Object model only: runs once the message registry is open, before the class callbacks.
    void (*registriesOpen)() = nullptr;
    // Run after GoogleTest and the runtime or callbacks start, before the classes; a
    // result >= 0 ends the program with it (another mode of the program, run as a child).
    int (*beforeEngine)(int argc, char** argv) = nullptr;
    // Run once the engine is started; a result >= 0 ends the program with it, without the
    // tests (another mode of the program, or a set-up that failed).
    int (*afterStart)(int argc, char** argv) = nullptr;
    // Run after the tests, before the shut-down.
    void (*beforeCleanup)() = nullptr;
    // Run after the shut-down with the tests' result; gives the program's result.
    int (*afterCleanup)(int result) = nullptr;
};

// Records the program's start; true, so that it can initialise a namespace-scope constant.
bool DeclareTestProgram(const TestProgram& program);

// The program's start as declared (GoogleTest alone when nothing is), and how many times
// it was declared.
const TestProgram& GetDeclaredTestProgram();
int& DeclarationCount();

// Starts as program says, runs the tests and shuts down; the process's exit status.
int RunTestProgram(int argc, char** argv, const TestProgram& program);

#define VORLA_TEST_PROGRAM_CONCAT2(a, b) a##b
#define VORLA_TEST_PROGRAM_CONCAT(a, b) VORLA_TEST_PROGRAM_CONCAT2(a, b)
#define VORLA_TEST_PROGRAM(...)                                                                                        \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool VORLA_TEST_PROGRAM_CONCAT(kVorlaTestProgram,                                           \
                                                          __LINE__) = DeclareTestProgram(TestProgram __VA_ARGS__);     \
    }
