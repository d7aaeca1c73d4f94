// vorla-player's process entry.
#include "Classes/PlayerShell.h"

int main(int argc, char** argv)
{
    return PlayerMain(argc, argv);
}
