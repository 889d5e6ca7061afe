#version 330 core
#include "surface.glsl"
#include "fog.glsl"

uniform vec3 camera;
uniform float time;
uniform vec4 color1;  // beam colour, when the object gives one

// Emissive and translucent: brightest where the surface faces the eye (the core of the beam,
// the middle of the highlighted face), fading to a coloured halo at grazing angles.
void main() {
    vec3 tint = color1.a > 0.0 ? color1.rgb : vec3(1.0, 0.15, 0.1);
    vec3 toEye = camera - worldPosition;
    toEye = length(toEye) > 1e-5 ? normalize(toEye) : vec3(0.0, 0.0, 1.0);
    float facing = abs(dot(normalize(worldNormal), toEye));
    float core = pow(facing, 4.0);
    float pulse = 0.9 + 0.1 * sin(time * 20.0);
    vec3 colour = mix(tint, vec3(1.0, 0.9, 0.85), core) * pulse;
    fragColour = fogged(vec4(colour, 0.35 + 0.55 * facing), cameraDistance);
}
