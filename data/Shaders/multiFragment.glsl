#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"

uniform vec4 colors[6];  // the palette; each triangle takes the entry of its material code

void main() {
    int index = ((material % 6) + 6) % 6;
    vec4 base = colors[index];
    fragColour = fogged(vec4(litColour(base.rgb, worldNormal, worldPosition, 1.0), base.a),
                        cameraDistance);
}
