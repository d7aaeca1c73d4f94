#include "Runtime/objects/managers/tests/EngineTestSupport.h"

int main(int argc, char** argv)
{
    return RunEngineTests(argc, argv);
}
