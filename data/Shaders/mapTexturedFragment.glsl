#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"

uniform sampler2D textureSampler;

void main() {
    vec4 texel = texture(textureSampler, uv);
    vec3 colour = litColour(texel.rgb, worldNormal, worldPosition, 4.0, 0.3);
    fragColour = fogged(vec4(colour, texel.a), cameraDistance);
}
