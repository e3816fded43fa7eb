#version 150 compatibility
// Depth peeling, next layer, fragment stage: keeps only the fragments behind
// the layer peeled before (its depth in DepthTex), so that the depth test
// leaves the nearest of them, and writes it as a premultiplied colour with
// its alpha.

uniform sampler2DRect DepthTex;     // depth of the layer before, in window pixels
uniform sampler2DRect BaseDepthTex; // depth of the background, in window pixels
uniform float base_alpha;           // opacity of the transparent surfaces

in vec3 v_pos;
in vec3 v_normal;

// The vertex colour lit by light 0 and the ambient light, on both sides alike
// (the back of a transparent surface shows too); its alpha scaled by base_alpha.
vec4 shade()
{
    float len = length(v_normal);
    vec3 n = len > 0.0 ? v_normal / len : vec3(0.0, 0.0, 1.0);
    vec4 lp = gl_LightSource[0].position;
    vec3 d = lp.w == 0.0 ? lp.xyz : lp.xyz - v_pos;
    vec3 l = length(d) > 0.0 ? normalize(d) : vec3(0.0, 0.0, 1.0);
    vec3 light = gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb +
                 gl_LightSource[0].diffuse.rgb * abs(dot(n, l));
    return vec4(min(gl_Color.rgb * light, vec3(1.0)), clamp(gl_Color.a * base_alpha, 0.0, 1.0));
}

void main()
{
    float z = gl_FragCoord.z;
    if (z <= texture(DepthTex, gl_FragCoord.xy).r) discard;
    if (z > texture(BaseDepthTex, gl_FragCoord.xy).r) discard;
    vec4 c = shade();
    gl_FragColor = vec4(c.rgb * c.a, c.a);
}
