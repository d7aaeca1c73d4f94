// Variant selection from several jobs at once while the main thread marks keyword sets
// unsupported (run under the thread sanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/shaders/runtime/tests/RuntimeTestSupport.h"

using namespace ShaderDesc;

namespace {
class VariantThreads : public RecordingDeviceTest
{
};
} // namespace

TEST_F(VariantThreads, JobsSelectWhileTheMainThreadMarksSetsUnsupported)
{
    const int kVariants = 64;
    std::vector<ShaderKeywordSet> sets(kVariants);
    for (int i = 0; i < kVariants; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "VORLA_THREAD_%d", i);
        sets[static_cast<size_t>(i)] = Keywords({name});
    }
    Pass* pass = MakePass("Always", false, false);
    Program* program = new Program(kVariants, kPassStageVertex);
    for (const ShaderKeywordSet& keywords : sets) {
        SubProgram* variant = VorlaNew<SubProgram>(kMemLabelShader, 0, keywords, nullptr);
        variant->SetGpuProgram(TestGpuProgram::Make());
        program->AddSubProgram(variant);
    }
    GiveProgram(*pass, kPassStageVertex, program);

    std::atomic<int> started{0};
    std::atomic<int> missing{0};
    std::vector<std::thread> jobs;
    for (int job = 0; job < 4; ++job) {
        jobs.emplace_back([&, job] {
            ShaderPassState state;
            state.jobifiedRendering = true;
            started.fetch_add(1);
            for (int i = 0; i < 2000; ++i) {
                state.keywords = sets[static_cast<size_t>((i * 7 + job) % kVariants)];
                state.keywords |= sets[static_cast<size_t>((i + job * 13) % kVariants)];
                SubProgram* out[kPassStageCount];
                pass->setup.SelectSubPrograms(nullptr, pass, out, state);
                if (out[kPassStageVertex] == nullptr)
                    missing.fetch_add(1);
            }
        });
    }
    while (started.load() < 4)
        std::this_thread::yield();
    for (int i = 0; i < kVariants / 2; ++i) {
        program->MarkUnsupported(sets[static_cast<size_t>(i)]);
        pass->setup.MergeUnsupportedVariants(*program);
        EXPECT_TRUE(pass->setup.HasUnsupportedVariants());
        std::this_thread::yield();
    }
    for (std::thread& job : jobs)
        job.join();

    // Half the sets stay usable, so every request found a variant.
    EXPECT_EQ(0, missing.load());
    EXPECT_EQ(static_cast<size_t>(kVariants), program->GetSubProgramCount());
    EXPECT_EQ(static_cast<size_t>(kVariants / 2), pass->setup.GetUnsupportedVariants().size());
    pass->Release();
}
