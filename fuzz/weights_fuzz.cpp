// Feeds arbitrary text to the bone-weight reader. The first byte chooses the form (its low
// bit: comma-separated or not) and the number of vertices (the other bits, 0 to 127).
#include "parsers/weights_loader.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_dir, g_txt, g_csv;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/qv_weights_fuzz_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    g_dir = dir;
    g_txt = g_dir + "/w.txt";
    g_csv = g_dir + "/w.csv";
    // The reader reports every file loaded; keep the fuzzer's log readable.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    std::atexit([] {
        std::remove(g_txt.c_str());
        std::remove(g_csv.c_str());
        rmdir(g_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool csv = data[0] & 1;
    const int nb_vert = data[0] >> 1;
    const std::string& path = csv ? g_csv : g_txt;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    std::vector<std::map<int, float>> w;
    Loader::Weights_loader::load(path.c_str(), nb_vert, w);
    if (int(w.size()) != nb_vert) std::abort(); // always one map per vertex
    return 0;
}
