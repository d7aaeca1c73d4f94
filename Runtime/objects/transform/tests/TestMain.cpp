#include "Runtime/objects/gameobject/tests/SceneTestSupport.h"

int main(int argc, char** argv)
{
    return RunSceneTests(argc, argv);
}
