#version 150 compatibility
// Depth peeling, final pass, fragment stage: the accumulated layers over the
// background image. The blending adds what the target already holds, weighted
// by the light that passes both: colour + light × (background + (1 - its alpha) × target).

uniform sampler2DRect ColorTex;      // premultiplied layers, alpha: light still passing
uniform sampler2DRect BackgroundTex; // premultiplied background image

void main()
{
    vec4 acc = texture(ColorTex, gl_FragCoord.xy);
    vec4 bg = texture(BackgroundTex, gl_FragCoord.xy);
    gl_FragColor = vec4(acc.rgb + acc.a * bg.rgb, acc.a * (1.0 - bg.a));
}
