#version 120

uniform sampler2D atlas;

varying vec2 textureCoords;

void main()
{
    vec4 colour = texture2D(atlas, textureCoords);
    // Dropping the faintest antialiasing fringe keeps glyphs crisp on any background.
    if (colour.a < 0.2)
        discard;
    gl_FragColor = colour;
}
