#version 330 core
#include "surface.glsl"
#include "fog.glsl"
#include "noise.glsl"

in float heat;

// Glowing fire from white-yellow to dark red, fading out as it cools.
void main() {
    float flicker = fractalNoise(objectPosition * 5.0 + vec3(heat * 3.0));
    float t = clamp(heat * (0.75 + 0.5 * flicker), 0.0, 1.0);
    vec3 colour = mix(vec3(0.35, 0.05, 0.02), vec3(1.0, 0.55, 0.1), smoothstep(0.0, 0.6, t));
    colour = mix(colour, vec3(1.0, 0.95, 0.7), smoothstep(0.6, 1.0, t));
    fragColour = fogged(vec4(colour, 0.25 + 0.75 * heat), cameraDistance);
}
