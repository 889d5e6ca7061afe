#version 330 core
// Text and panels of the GUI: positions in window pixels, the colour in the normal, its alpha
// (0 to 255) in the material code, the font texture's coordinates in the UV.
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_UV;
in int in_Material;

uniform mat4 projection;

out vec4 colour;
out vec2 uv;

void main() {
    colour = vec4(in_Normal, float(in_Material) / 255.0);
    uv = in_UV;
    gl_Position = projection * vec4(in_Position.xy, 0.0, 1.0);
}
