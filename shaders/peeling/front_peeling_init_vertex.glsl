#version 150 compatibility
// Depth peeling, nearest layer, vertex stage: the transparent geometry.

#include "transparent_vertex.glsl"
