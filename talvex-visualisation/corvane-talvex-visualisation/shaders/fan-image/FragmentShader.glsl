#version 120

// One fan fragment: the intensity at the fragment (or a Gaussian de-speckle around it), clamped to the automatic
// thresholds, looked up in the chosen palette's row. Compiled with PREFILTERED_INTENSITIES defined, it leaves the
// de-speckle to the samples, filtered once per image, and spends no per-fragment work on it.

uniform sampler2D palettes;
uniform sampler2D intensities;
uniform float chosenPalette;
uniform float Spread;
uniform int KernelSize;
uniform vec2 TexelSize;
uniform float UpperThreshold;
uniform float LowerThreshold;

varying vec2 textureCoords;

const float TWO_PI = 6.28319;
const float E = 2.71828;

void main()
{
    vec4 intensity;
#ifdef PREFILTERED_INTENSITIES
    // The samples were filtered once per image before the upload: the texel is the result.
    intensity = texture2D(intensities, textureCoords);
#else
    if (KernelSize == 0) {
        intensity = texture2D(intensities, textureCoords);
    } else {
        // "half" is a reserved word in GLSL 1.20.
        int halfSize = (KernelSize - 1) / 2;
        float variance = Spread * Spread;
        float normalisation = 1.0 / sqrt(TWO_PI * variance);
        vec4 sum = vec4(0.0);
        float weights = 0.0;
        for (int x = -halfSize; x <= halfSize; ++x) {
            for (int y = -halfSize; y <= halfSize; ++y) {
                float g = normalisation * pow(E, -float(x * x + y * y) / (2.0 * variance));
                sum += g * texture2D(intensities, textureCoords + vec2(TexelSize.x * float(x), TexelSize.y * float(y)));
                weights += g;
            }
        }
        intensity = sum / weights;
    }
#endif
    float value = clamp(intensity.r, LowerThreshold, UpperThreshold);
    gl_FragColor = texture2D(palettes, vec2(value, chosenPalette));
}
