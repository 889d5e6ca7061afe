// Blinn-Phong lighting from the world's main light.
uniform vec3 light;   // direction the light travels
uniform vec4 phong;   // ambient, diffuse, specular, shininess
uniform vec3 camera;  // eye position in the world

// Lit colour of a surface of the given base colour. `sharpness` multiplies the shininess and
// `gloss` the specular strength, so each material keeps its character under any setting.
vec3 litColour(vec3 base, vec3 normal, vec3 position, float sharpness, float gloss) {
    vec3 n = normalize(normal);
    if (!gl_FrontFacing) n = -n;  // double-sided objects are lit on both faces
    vec3 toLight = length(light) > 0.0 ? -normalize(light) : vec3(0.0, 1.0, 0.0);
    vec3 toEye = camera - position;
    toEye = length(toEye) > 1e-5 ? normalize(toEye) : n;
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 halfway = normalize(toLight + toEye);
    float specular = pow(max(dot(n, halfway), 0.0), max(phong.w * sharpness, 1.0));
    specular *= min(diffuse * 4.0, 1.0);  // fades out before the shadow line, no hard edge
    // A weak fill from the opposite side and from the sky keeps faces turned away from the
    // light readable, so every side of a block stands apart from its neighbours.
    float fill = 0.3 * max(dot(n, -toLight), 0.0) + 0.15 * (0.5 + 0.5 * n.y);
    return base * (phong.x + phong.y * (diffuse + fill)) + vec3(phong.z * gloss * specular);
}
