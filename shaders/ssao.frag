#version 150 compatibility
// Screen-space ambient occlusion, fragment stage: how much of the hemisphere
// above each pixel is hidden by the scene's depth around it. Reads the depth
// and normal maps of the frame (normals as written by the normal-map program)
// and a small tiled noise texture that turns the sample pattern per pixel.
// Writes the remaining ambient light (1: open, 0: fully occluded) in every channel.

uniform sampler2D depth_tex;  // window depth, 0 to 1
uniform sampler2D normal_tex; // eye-space normals mapped to [0, 1]
uniform sampler2D noise_tex;  // random unit vectors in the xy plane, mapped to [0, 1]
uniform vec2 noise_scale;     // viewport size / noise texture size
uniform float radius;         // sampling radius, in eye-space units
uniform float far;            // the camera's far plane
uniform mat4 proj;            // the camera's projection
uniform mat4 inv_proj;        // its inverse

in vec2 v_uv;

const int NB_SAMPLES = 16;

// Eye-space position of the pixel at uv with window depth z.
vec3 eye_pos(vec2 uv, float z)
{
    vec4 ndc = vec4(uv * 2.0 - 1.0, z * 2.0 - 1.0, 1.0);
    vec4 p = inv_proj * ndc;
    return p.xyz / p.w;
}

void main()
{
    float z = texture(depth_tex, v_uv).r;
    if (z >= 1.0) { // background: nothing to occlude
        gl_FragColor = vec4(1.0);
        return;
    }
    vec3 p = eye_pos(v_uv, z);
    vec3 n = normalize(texture(normal_tex, v_uv).xyz * 2.0 - 1.0);
    vec3 r = vec3(texture(noise_tex, v_uv * noise_scale).xy * 2.0 - 1.0, 0.0);
    vec3 t = normalize(r - n * dot(r, n) + vec3(1e-4, 0.0, 0.0));
    mat3 tbn = mat3(t, cross(n, t), n);

    float occlusion = 0.0;
    for (int i = 0; i < NB_SAMPLES; ++i) {
        // A spiral over the hemisphere, denser near its centre.
        float f = (float(i) + 0.5) / float(NB_SAMPLES);
        float a = float(i) * 2.39996;
        vec3 s = vec3(cos(a) * sqrt(1.0 - f), sin(a) * sqrt(1.0 - f), sqrt(f)) * mix(0.1, 1.0, f * f);
        vec3 q = p + tbn * s * radius;

        vec4 c = proj * vec4(q, 1.0);
        vec2 uv = c.xy / c.w * 0.5 + 0.5;
        float scene_z = eye_pos(uv, texture(depth_tex, uv).r).z;
        float range = smoothstep(0.0, 1.0, radius / max(abs(p.z - scene_z), 1e-4));
        occlusion += (scene_z >= q.z + 0.02 * radius ? 1.0 : 0.0) * range;
    }
    float ambient = clamp(1.0 - occlusion / float(NB_SAMPLES), 0.0, 1.0);
    // Occlusion fades out towards the far plane, where depth gets coarse.
    float fade = clamp(-p.z / far, 0.0, 1.0);
    gl_FragColor = vec4(vec3(mix(ambient, 1.0, fade * fade)), 1.0);
}
