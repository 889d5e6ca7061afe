#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"

uniform sampler2D textureSampler;

void main() {
    vec4 texel = texture(textureSampler, uv);
    fragColour = fogged(vec4(litColour(texel.rgb, worldNormal, worldPosition, 1.0), texel.a),
                        cameraDistance);
}
