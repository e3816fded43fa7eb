#version 150 compatibility
// Textured screen quad, fragment stage: shows the texture of "tex_sampler".

uniform sampler2D tex_sampler;
in vec2 v_uv;

void main()
{
    gl_FragColor = texture(tex_sampler, v_uv);
}
