#version 330 core
#include "surface.glsl"
#include "lighting.glsl"
#include "fog.glsl"
#include "noise.glsl"

uniform vec4 color1;  // paint, when the object gives one (alpha above 0)
uniform vec4 color2;  // panel seams, when given

// Painted metal plates with dark seams and a little wear.
void main() {
    vec3 paint = color1.a > 0.0 ? color1.rgb : vec3(0.42, 0.47, 0.53);
    vec3 seam = color2.a > 0.0 ? color2.rgb : paint * 0.45;
    vec3 plate = fract(objectPosition * 2.0);
    vec3 edge = min(plate, 1.0 - plate);
    vec3 n = abs(normalize(worldNormal));
    // Seams run across the two axes that lie in the face.
    float nearSeam = min(n.x > 0.5 ? 1.0 : edge.x, min(n.y > 0.5 ? 1.0 : edge.y,
                                                          n.z > 0.5 ? 1.0 : edge.z));
    float seams = 1.0 - smoothstep(0.01, 0.03, nearSeam);
    float wear = fractalNoise(objectPosition * 6.0);
    vec3 base = mix(paint * (0.85 + 0.3 * wear), seam, seams);
    fragColour = fogged(vec4(litColour(base, worldNormal, worldPosition, 12.0, 0.7), 1.0),
                        cameraDistance);
}
