// The libFuzzer entry of one target of FuzzTargets.h; the build names the target with
// QUORBEL_FUZZ_TARGET. A broken promise is a crash to libFuzzer, so it keeps the input.

#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

#ifndef QUORBEL_FUZZ_TARGET
#error "QUORBEL_FUZZ_TARGET names the target function"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const quorbel::TFuzzResult result = quorbel::QUORBEL_FUZZ_TARGET(data, size);
    if (result.Outcome != quorbel::TFuzzOutcome::Fault) return 0;
    std::fprintf(stderr, "%s\n", quorbel::DescribeFuzzResult(result).c_str());
    std::abort();
}
