#version 330 core
in vec4 colour;
in vec2 uv;

// The font: a glyph's pixels are opaque, the rest transparent.
uniform sampler2D textureSampler;

out vec4 fragColour;

void main() { fragColour = vec4(colour.rgb, colour.a * texture(textureSampler, uv).a); }
