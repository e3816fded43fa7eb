// Feeds arbitrary bytes to both PPM reader variants through a scratch file.
#include "parsers/ppm_loader.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char path[] = "/tmp/qv_ppm_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    g_path = path;
    // The reader reports every image size; keep the fuzzer's log readable.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (int alpha = 0; alpha < 2; ++alpha) {
        int w = 0, h = 0;
        int* pix = nullptr;
        const bool ok = alpha ? Loader::Ppm_loader::read_with_alpha(g_path, w, h, pix)
                              : Loader::Ppm_loader::read(g_path, w, h, pix);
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
