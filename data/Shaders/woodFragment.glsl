#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"
#include "noise.glsl"

// Growth rings around the object's vertical axis, bent by noise, with a fine grain.
void main() {
    vec3 p = objectPosition * 4.0;
    float rings = length(p.xz + 0.35 * vec2(fractalNoise(p * 0.7), fractalNoise(p * 0.7 + 5.2)));
    rings = fract(rings * 2.2 + 0.15 * fractalNoise(p * vec3(0.5, 3.0, 0.5)));
    float band = smoothstep(0.0, 0.25, rings) * (1.0 - smoothstep(0.55, 1.0, rings));
    float grain = valueNoise(p * vec3(9.0, 0.6, 9.0));
    vec3 early = vec3(0.74, 0.52, 0.31);
    vec3 late = vec3(0.47, 0.29, 0.15);
    vec3 base = mix(late, early, band) * (0.9 + 0.2 * grain);
    fragColour = fogged(vec4(litColour(base, worldNormal, worldPosition, 1.5, 0.3), 1.0),
                        cameraDistance);
}
