#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"
#include "noise.glsl"

// Foliage in several greens, with light passing through the back of the leaves.
void main() {
    float shade = fractalNoise(worldPosition * 3.0);
    vec3 base = mix(vec3(0.13, 0.33, 0.09), vec3(0.38, 0.58, 0.16), shade);
    vec3 colour = litColour(base, worldNormal, worldPosition, 2.0, 0.2);
    vec3 toLight = length(light) > 0.0 ? -normalize(light) : vec3(0.0, 1.0, 0.0);
    float through = max(dot(normalize(worldNormal), -toLight), 0.0);
    colour += base * 0.25 * through;
    fragColour = fogged(vec4(colour, 1.0), cameraDistance);
}
