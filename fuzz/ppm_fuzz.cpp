// Feeds arbitrary bytes to both PPM reader variants through a scratch file.
#include "parsers/ppm_loader.hpp"

#include "fuzz_scratch.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_scratch::silence_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Fuzz_scratch::write("img.ppm", data, size);
    for (int alpha = 0; alpha < 2; ++alpha) {
        int w = 0, h = 0;
        int* pix = nullptr;
        const bool ok = alpha ? Loader::Ppm_loader::read_with_alpha(path, w, h, pix)
                              : Loader::Ppm_loader::read(path, w, h, pix);
        if (ok) {
            // Touch every pixel so that a short allocation shows up under ASan.
            volatile unsigned sum = 0;
            for (long i = 0; i < long(w) * long(h); ++i)
                sum = sum + unsigned(pix[i]);
            std::free(pix);
        } else if (pix || w || h) {
            std::abort(); // a failure must leave the outputs untouched
        }
    }
    return 0;
}
