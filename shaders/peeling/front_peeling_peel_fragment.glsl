#version 150 compatibility
// Depth peeling, next layer, fragment stage: keeps only the fragments behind
// the layer peeled before (its depth in DepthTex), so that the depth test
// leaves the nearest of them, and writes it as a premultiplied colour with
// its alpha.

uniform sampler2DRect DepthTex; // depth of the layer before, in window pixels

#include "transparent_fragment.glsl"

void main()
{
    float z = gl_FragCoord.z;
    if (z <= texture(DepthTex, gl_FragCoord.xy).r) discard;
    if (behind_background(z)) discard;
    vec4 c = shade();
    gl_FragColor = vec4(c.rgb * c.a, c.a);
}
