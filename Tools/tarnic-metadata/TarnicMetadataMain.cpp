// Writes the managed metadata file of the classes linked into this tool.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Platform/tarnic/TarnicRuntime.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output global-metadata.dat>\n", argv[0]);
        return 2;
    }
    std::error_code ignored;
    std::filesystem::path output(argv[1]);
    if (output.has_parent_path())
        std::filesystem::create_directories(output.parent_path(), ignored);
    std::string error;
    if (!tarnic_metadata_write_file(argv[1], &error)) {
        std::fprintf(stderr, "tarnic-metadata: %s\n", error.c_str());
        return 1;
    }
    std::printf("tarnic-metadata: %d classes written to %s\n", tarnic_class_count(), argv[1]);
    return 0;
}
