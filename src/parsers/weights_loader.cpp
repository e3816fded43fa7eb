#include "parsers/weights_loader.hpp"

#include "parsers/input_file.hpp"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace Loader {
namespace Weights_loader {

namespace {

/// The next line without its line feed; empty at the end of the file.
std::string next_line(std::FILE* f)
{
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n')
        line += char(c);
    return line;
}

bool is_csv_name(const char* path)
{
    const size_t len = std::strlen(path);
    return len >= 4 && std::strcmp(path + len - 4, ".csv") == 0;
}

/// Reads the pairs of one line into `map`; returns their sum. Reading stops at the first
/// value that is not a number, and only pairs whose two numbers were read are kept.
float read_pairs(const std::string& line, bool csv, std::map<int, float>& map)
{
    std::istringstream in(line);
    float sum = 0.f;
    while (true) {
        int bone;
        float weight;
        if (!(in >> bone)) break;
        if (csv) in.get();
        if (!(in >> weight)) break;
        map[bone] = weight;
        sum += weight;
        if (csv) in.get();
        in.clear(); // the separator may have been the last character
        in.ignore(10, ' ');
        if (in.peek() == '\r') in.get();
        if (in.peek() == '\n') in.get();
        if (in.peek() == std::char_traits<char>::eof()) break;
    }
    return sum;
}

} // namespace

void load(const char* path, int nb_vert, std::vector<std::map<int, float>>& weights)
{
    assert(nb_vert >= 0);
    Input_file input(path);
    const Stdio_file file = input.release_to_stdio();
    if (!file) {
        std::cerr << "Error opening file: " << path << std::endl;
        return;
    }
    weights.reserve(weights.size() + size_t(nb_vert));
    const bool csv = is_csv_name(path);
    for (int i = 0; i < nb_vert; ++i) {
        // Past the end of the file every line is empty.
        const std::string line = next_line(file.get());
        weights.push_back(std::map<int, float>());
        if (line.empty()) continue;
        const float sum = read_pairs(line, csv, weights.back());
        if (sum > 1.0001 || sum < -0.0001)
            std::cerr << "WARNING: imported ssd weights does not sum to one (line " << i + 1 << ")"
                      << std::endl;
    }
    std::cout << "file \"" << path << "\" loaded successfully" << std::endl;
}

} // namespace Weights_loader
} // namespace Loader
