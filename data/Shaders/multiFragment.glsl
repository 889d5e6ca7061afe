#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"
#include "palette.glsl"

// Each triangle takes the palette's entry of its material code (an unsigned number, so codes
// beyond the palette wrap around).
void main() {
    vec4 base = paletteColour(material);
    vec3 colour = litColour(base.rgb, worldNormal, worldPosition, 4.0, 0.4);
    fragColour = fogged(vec4(colour, base.a), cameraDistance);
}
