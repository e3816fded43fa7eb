#version 150 compatibility
// Depth peeling, blend pass, fragment stage: hands the peeled layer of this
// pixel to the blending, which adds it under the layers accumulated so far
// (colour weighted by the light still passing, that light reduced by the
// layer's alpha).

uniform sampler2DRect TempTex; // the layer, premultiplied, in window pixels

void main()
{
    gl_FragColor = texture(TempTex, gl_FragCoord.xy);
}
