// Smooth value noise for procedural surfaces.
float hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float valueNoise(vec3 p) {
    vec3 cell = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(cell + vec3(0, 0, 0)), hash(cell + vec3(1, 0, 0)), f.x),
                   mix(hash(cell + vec3(0, 1, 0)), hash(cell + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(cell + vec3(0, 0, 1)), hash(cell + vec3(1, 0, 1)), f.x),
                   mix(hash(cell + vec3(0, 1, 1)), hash(cell + vec3(1, 1, 1)), f.x), f.y),
               f.z);
}

// Three octaves, in 0..1.
float fractalNoise(vec3 p) {
    return 0.5333 * valueNoise(p) + 0.2667 * valueNoise(p * 2.03) + 0.1333 * valueNoise(p * 4.01) +
           0.0667 * valueNoise(p * 8.05);
}
