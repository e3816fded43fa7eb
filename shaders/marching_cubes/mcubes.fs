#version 150 compatibility
// Marching cubes, fragment stage: the surface in its own colour (the current colour is whatever
// the previous pass left), lit by light 0 on both sides.

in vec3 g_eye_pos;
in vec3 g_eye_normal;

const vec3 k_surface_color = vec3(0.62, 0.74, 0.9);

void main()
{
    // Towards the eye: from the point under a perspective, along +z under an orthographic one.
    bool perspective = gl_ProjectionMatrix[2][3] != 0.0;
    vec3 to_eye = perspective ? normalize(-g_eye_pos) : vec3(0.0, 0.0, 1.0);
    float len = length(g_eye_normal);
    vec3 n = len > 0.0 ? g_eye_normal / len : to_eye;
    // The inside of a surface cut open by its box is shaded like the outside.
    if (dot(n, to_eye) < 0.0) n = -n;

    vec4 light_pos = gl_LightSource[0].position;
    vec3 to_light = normalize(light_pos.w == 0.0 ? light_pos.xyz : light_pos.xyz - g_eye_pos);
    float diffuse = max(dot(n, to_light), 0.0);
    float specular = pow(max(dot(n, normalize(to_light + to_eye)), 0.0), 40.0);

    vec3 ambient = gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb;
    vec3 color = k_surface_color * (ambient + diffuse * gl_LightSource[0].diffuse.rgb) +
                 0.25 * specular * gl_LightSource[0].specular.rgb;
    gl_FragColor = vec4(color, 1.0);
}
