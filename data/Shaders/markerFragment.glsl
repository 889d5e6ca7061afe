#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"
#include "palette.glsl"

// The building tool's marker: the colour of the block it stands for, lit, then lightened and
// translucent, so that it shows the cell a click changes without passing for a block.
void main() {
    vec3 colour = litColour(paletteColour(material).rgb, worldNormal, worldPosition, 4.0, 0.4);
    fragColour = fogged(vec4(mix(colour, vec3(1.0), 0.5), 0.6), cameraDistance);
}
