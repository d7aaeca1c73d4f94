// Writes the managed metadata file of the classes linked into this tool, to a file or into a
// Data folder's Managed/Metadata; or checks a Data folder's file as the player does at start.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace {

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s <output global-metadata.dat>\n"
                 "       %s --data-folder <Data folder>\n"
                 "       %s --check-data-folder <Data folder>\n",
                 program, program, program);
    return 2;
}

int Write(const std::filesystem::path& output)
{
    std::error_code ignored;
    if (output.has_parent_path())
        std::filesystem::create_directories(output.parent_path(), ignored);
    std::string error;
    if (!tarnic_metadata_write_file(output.c_str(), &error)) {
        std::fprintf(stderr, "tarnic-metadata: %s\n", error.c_str());
        return 1;
    }
    std::printf("tarnic-metadata: %d classes written to %s\n", tarnic_class_count(), output.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && argv[1][0] != '-')
        return Write(argv[1]);
    if (argc == 3 && std::strcmp(argv[1], "--data-folder") == 0)
        return Write(std::filesystem::path(argv[2]) / "Managed" / "Metadata" / "global-metadata.dat");
    if (argc == 3 && std::strcmp(argv[1], "--check-data-folder") == 0)
        return tarnic_init_domain(argv[2]) ? 0 : 1;
    return Usage(argv[0]);
}
