#pragma once

// The OBJ parser's materials and the imported mesh's materials carry the same
// fields under the same names; reading and writing OBJ copy them both ways.

namespace Loader {

template <typename From, typename To> void copy_material_fields(const From& s, To& d)
{
    d.name = s.name;
    d.illum = s.illum;
    for (int k = 0; k < 4; ++k) {
        d.Ka[k] = s.Ka[k];
        d.Kd[k] = s.Kd[k];
        d.Ks[k] = s.Ks[k];
    }
    for (int k = 0; k < 3; ++k)
        d.Tf[k] = s.Tf[k];
    d.Ni = s.Ni;
    d.Ns = s.Ns;
    d.map_Ka = s.map_Ka;
    d.map_Kd = s.map_Kd;
    d.map_Ks = s.map_Ks;
    d.map_Bump = s.map_Bump;
    d.Bm = s.Bm;
}

} // namespace Loader
