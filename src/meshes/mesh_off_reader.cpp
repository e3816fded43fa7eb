#include "meshes/mesh_off_reader.hpp"

#include <fstream>
#include <iostream>
#include <string>

namespace Mesh_off_reader {

void cut_polygon(const int* b, int n, std::vector<int>& tri)
{
    for (int j = 0; 2 * j < n - 2; ++j) {
        tri.insert(tri.end(), {b[j], b[j + 1], b[n - 1 - j]});
        if (2 * j < n - 3) tri.insert(tri.end(), {b[n - 2 - j], b[n - 1 - j], b[j + 1]});
    }
}

namespace {

EStatus::Status_t malformed(const char* path, const char* why)
{
    std::cerr << "WARNING: OFF file " << path << " is not valid (" << why << ")" << std::endl;
    return EStatus::MALFORMED;
}

} // namespace

EStatus::Status_t read(const char* path, Off_data& out)
{
    out = Off_data();
    std::ifstream file(path);
    if (!file.is_open()) return EStatus::NOT_OPENED;
    // Every number takes at least two bytes (a digit and a separator), except possibly the
    // last: counts above what the file can hold are refused before anything is reserved.
    file.seekg(0, std::ios::end);
    const long long file_size = (long long)file.tellg();
    file.seekg(0, std::ios::beg);
    const long long max_numbers = file_size / 2 + 1;

    std::string magic;
    file >> magic;
    if (magic != "OFF") {
        std::cerr << "this is not an OFF file" << std::endl;
        return EStatus::NOT_OFF;
    }
    long long nb_vert = 0, nb_face = 0, nb_edge = 0;
    if (!(file >> nb_vert >> nb_face >> nb_edge)) return malformed(path, "unreadable counts");
    if (nb_vert <= 0 || nb_face < 0) return malformed(path, "no vertex or a negative count");
    if (nb_vert > max_numbers || nb_face > max_numbers || 3 * nb_vert + nb_face > max_numbers)
        return malformed(path, "counts beyond the file");

    Off_data d;
    d.nb_vert = int(nb_vert);
    d.vert.resize(3 * size_t(nb_vert));
    d.is_connected.assign(size_t(nb_vert), false);
    for (float& c : d.vert)
        if (!(file >> c)) return malformed(path, "truncated or unreadable vertices");

    std::vector<int> face(8);
    for (long long f = 0; f < nb_face; ++f) {
        long long n = 0;
        if (!(file >> n)) return malformed(path, "truncated or unreadable faces");
        if (n < 0 || n > max_numbers) return malformed(path, "bad corner count");
        if (size_t(n) > face.size()) face.resize(size_t(n));
        for (long long k = 0; k < n; ++k) {
            long long idx;
            if (!(file >> idx)) return malformed(path, "truncated or unreadable faces");
            if (idx < 0 || idx >= nb_vert) return malformed(path, "vertex index out of range");
            face[k] = int(idx);
        }
        // Faces of fewer than three corners are read (so the next face is not misread) and
        // dropped.
        if (n < 3) continue;
        for (long long k = 0; k < n; ++k)
            d.is_connected[face[k]] = true;
        if (n == 3) {
            d.tri.insert(d.tri.end(), face.begin(), face.begin() + 3);
        } else if (n == 4) {
            d.quad.insert(d.quad.end(), face.begin(), face.begin() + 4);
        } else {
            std::cout << "large face: " << n << "at " << d.tri.size() / 3 << "\n";
            cut_polygon(face.data(), int(n), d.tri);
        }
    }
    out = std::move(d);
    return EStatus::OK;
}

} // namespace Mesh_off_reader
