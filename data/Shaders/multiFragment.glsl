#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"

// The palette: each triangle takes the entry of its material code (an unsigned number, so
// codes beyond the palette wrap around).
uniform vec4 colors[6];

void main() {
    int index = int(uint(material) % 6u);
    vec4 base = colors[index];
    vec3 colour = litColour(base.rgb, worldNormal, worldPosition, 4.0, 0.4);
    fragColour = fogged(vec4(colour, base.a), cameraDistance);
}
