// The main of every test program: the start the program declares, its tests, the shut-down.
#include <cstdio>

#include "Runtime/testing/TestProgram.h"

int main(int argc, char** argv)
{
    if (DeclarationCount() > 1) {
        std::fprintf(stderr, "The test program states its start-up %d times; it takes one.\n", DeclarationCount());
        return 1;
    }
    return RunTestProgram(argc, argv, GetDeclaredTestProgram());
}
