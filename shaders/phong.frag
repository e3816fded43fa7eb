#version 150 compatibility
// Blinn-Phong shading of meshes, fragment stage: light 0 and the light model's
// ambient with the front material (ambient, diffuse and its alpha, specular,
// shininess). TEXTURE_KD modulates the diffuse colour by the diffuse map;
// TEXTURE_BUMP tilts the normal by the gradient of the bump map (a height map
// read in its red channel) along the tangent frame.

in vec3 g_pos;
in vec3 g_normal;
in vec2 g_uv;
#ifdef TEXTURE_KD
uniform sampler2D map_Kd;
#endif
#ifdef TEXTURE_BUMP
uniform sampler2D map_Bump;
in vec3 g_tangent;
#endif

void main()
{
    // Corners without a normal carry (0, 0, 0): shade them as facing the viewer.
    float len = length(g_normal);
    vec3 n = len > 0.0 ? g_normal / len : vec3(0.0, 0.0, 1.0);
    if (!gl_FrontFacing) n = -n;

    vec4 kd = gl_FrontMaterial.diffuse;
#ifdef TEXTURE_KD
    kd *= texture(map_Kd, g_uv);
#endif

#ifdef TEXTURE_BUMP
    vec3 t = g_tangent - n * dot(n, g_tangent);
    if (length(t) > 0.0) {
        t = normalize(t);
        vec3 b = cross(n, t);
        vec2 texel = 1.0 / vec2(textureSize(map_Bump, 0));
        float h = texture(map_Bump, g_uv).r;
        float du = texture(map_Bump, g_uv + vec2(texel.x, 0.0)).r - h;
        float dv = texture(map_Bump, g_uv + vec2(0.0, texel.y)).r - h;
        n = normalize(n - du * t - dv * b);
    }
#endif

    vec4 light_pos = gl_LightSource[0].position;
    vec3 l = light_pos.w == 0.0 ? normalize(light_pos.xyz) : normalize(light_pos.xyz - g_pos);
    vec3 v = length(g_pos) > 0.0 ? normalize(-g_pos) : vec3(0.0, 0.0, 1.0);
    float ndl = max(dot(n, l), 0.0);

    vec3 color = gl_FrontMaterial.emission.rgb;
    color += (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb) * gl_FrontMaterial.ambient.rgb;
    color += gl_LightSource[0].diffuse.rgb * kd.rgb * ndl;
    if (ndl > 0.0) {
        float ndh = dot(n, normalize(l + v));
        if (ndh > 0.0)
            color += gl_LightSource[0].specular.rgb * gl_FrontMaterial.specular.rgb *
                     pow(ndh, gl_FrontMaterial.shininess);
    }
    gl_FragColor = vec4(color, kd.a);
}
