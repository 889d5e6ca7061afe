#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"

uniform float time;
uniform vec4 color1;  // highlight colour, when the object gives one

// A translucent, softly pulsing highlight that keeps the shape readable.
void main() {
    vec3 tint = color1.a > 0.0 ? color1.rgb : vec3(1.0, 0.85, 0.25);
    float pulse = 0.8 + 0.2 * sin(time * 6.0);
    vec3 colour = litColour(tint, worldNormal, worldPosition, 4.0, 0.4) * 0.5 + tint * 0.5 * pulse;
    fragColour = fogged(vec4(colour, 0.55), cameraDistance);
}
