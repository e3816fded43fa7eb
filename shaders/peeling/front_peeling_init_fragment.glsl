#version 150 compatibility
// Depth peeling, nearest layer, fragment stage: writes the nearest transparent
// surface straight into the accumulation target as a premultiplied colour,
// with the light that still passes through it (1 - alpha) in the alpha channel.

#include "transparent_fragment.glsl"

void main()
{
    // Hidden behind the background.
    if (behind_background(gl_FragCoord.z)) discard;
    vec4 c = shade();
    gl_FragColor = vec4(c.rgb * c.a, 1.0 - c.a);
}
