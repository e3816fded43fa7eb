#include "rendering/phong_programs.hpp"

Shader_prog* g_phong_list[4] = {nullptr, nullptr, nullptr, nullptr};
