#version 150 compatibility
// Depth peeling, next layer, vertex stage: the transparent geometry.

#include "transparent_vertex.glsl"
