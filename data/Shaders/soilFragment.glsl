#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"
#include "noise.glsl"

// Earth with patches of grass and scattered pebbles, in world space so neighbours match.
void main() {
    vec3 p = worldPosition * 1.5;
    float patches = smoothstep(0.45, 0.65, fractalNoise(p * 0.35));
    float grit = valueNoise(p * 12.0);
    vec3 earth = mix(vec3(0.36, 0.25, 0.15), vec3(0.45, 0.33, 0.2), fractalNoise(p * 2.0));
    vec3 grass = mix(vec3(0.22, 0.4, 0.13), vec3(0.33, 0.5, 0.18), grit);
    vec3 base = mix(earth, grass, patches);
    base = mix(base, vec3(0.55, 0.52, 0.48), step(0.93, grit) * (1.0 - patches));
    fragColour = fogged(vec4(litColour(base, worldNormal, worldPosition, 1.0, 0.1), 1.0),
                        cameraDistance);
}
