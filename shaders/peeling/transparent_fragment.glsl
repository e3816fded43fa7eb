// Depth peeling, what the fragment stages of the passes that draw the transparent geometry
// (nearest layer and next layers) share, included by their fragment files: the background
// depth test and the shading of the transparent surfaces.

uniform sampler2DRect BaseDepthTex; // depth of the background, in window pixels
uniform float base_alpha;           // opacity of the transparent surfaces

in vec3 v_pos;
in vec3 v_normal;

// The fragment at depth z lies behind the background.
bool behind_background(float z)
{
    return z > texture(BaseDepthTex, gl_FragCoord.xy).r;
}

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
