// Feeds arbitrary text to the bone-weight reader. The first byte chooses the form (its low
// bit: comma-separated or not) and the number of vertices (the other bits, 0 to 127).
#include "parsers/weights_loader.hpp"

#include "fuzz_scratch.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_scratch::silence_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool csv = data[0] & 1;
    const int nb_vert = data[0] >> 1;
    const std::string path = Fuzz_scratch::write(csv ? "w.csv" : "w.txt", data + 1, size - 1);
    std::vector<std::map<int, float>> w;
    Loader::Weights_loader::load(path.c_str(), nb_vert, w);
    if (int(w.size()) != nb_vert) std::abort(); // always one map per vertex
    return 0;
}
