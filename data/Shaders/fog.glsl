// Linear fog towards the fog colour between fogstart and fogend (distances from the eye).
uniform vec4 fogcolor;
uniform float fogstart;
uniform float fogend;

vec4 fogged(vec4 colour, float distance) {
    float range = fogend - fogstart;
    float amount = range > 0.0 ? clamp((distance - fogstart) / range, 0.0, 1.0)
                               : step(fogend, distance);
    return vec4(mix(colour.rgb, fogcolor.rgb, amount), colour.a);
}
