// libFuzzer's entry, built once per harness; KELBRIN_FUZZ_ONE names the harness's function.
#include "harnesses.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ks::fuzz::Start(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KELBRIN_FUZZ_ONE(QByteArrayView(data, qsizetype(size)));
    return 0;
}
