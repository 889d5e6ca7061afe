// The colour of a block's code: the editor's six colours come through the uniform array
// "colors", the rest of the 256 codes from the palette texture (256 × 1, texel = code).
uniform vec4 colors[6];
uniform sampler2D palette;

vec4 paletteColour(int material) {
    uint code = uint(material) % 256u;
    return code < 6u ? colors[code] : texelFetch(palette, ivec2(int(code), 0), 0);
}
