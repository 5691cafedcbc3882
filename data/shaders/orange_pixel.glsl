/* Orange glow: five points seen from the camera light a hexagon pattern from within, warm on
   dark. Each point spreads a field that falls off with the square of its distance on screen.
   The camera backs away from 1 to 10000 units within four beats, almost linearly; seen at the
   true distance everything would be gone in the first frame of it, so the picture compresses
   the distance to 1 + (depth - 1) / 1250: the points and the pattern shrink steadily towards
   the centre over the whole pull-back, to an eighth of their size, and fade as they go. A
   point's strength is the magnitude of its intensity over its depth (the intensity is
   depth-weighted from beat 8 on), with a small floor so that the glow breathes rather than
   vanishes when the intensity crosses zero around beat 6. The zoom magnifies the whole
   picture; field values above about 1 give colours above 1, which the bloom picks up.
   tex: r = hexagon edges, g = distance from the cell centre, b = a value per cell.
   grain: fine grain, mipmapped, so it stays calm in the distance.
   The vertex shader works out what is the same for every pixel (see there); a software
   renderer would otherwise repeat it, divisions included, for each one. */
uniform sampler2D tex;
uniform sampler2D grain;
uniform float env;

varying vec4 screen;
varying vec4 pattern;
varying vec2 depthScale;
varying vec4 point[5];

void main()
{
    vec2 q = screen.xy;
    float field = 0.0;
    for (int i = 0; i < 5; ++i) {
        vec2 d = q - point[i].xy;
        field += point[i].z / (dot(d, d) + point[i].w);
    }
    float far = depthScale.y;
    field = min(field, 12.0) * far;

    vec3 hex = texture2D(tex, pattern.xy).rgb;
    float g = texture2D(grain, pattern.zw).r;

    float pulse = 0.55 + 0.45 * env;
    float cellGlow = hex.b * hex.b * (0.05 + 0.25 * env);
    float light = hex.r * (0.10 + 0.9 * field) * pulse + (1.0 - hex.g) * field * 0.06 + cellGlow * field;

    vec3 orange = vec3(1.0, 0.42, 0.07);
    vec3 core = vec3(1.0, 0.78, 0.45);
    vec3 c = orange * (field * 0.45 + light * far) + core * field * field * 0.035;
    c += vec3(0.035, 0.014, 0.004) * far;
    c *= 0.8 + 0.4 * g;

    /* The corners darken: the glow sits on a dark ground. */
    vec2 s = screen.zw;
    c *= 1.0 - 0.35 * dot(s, s) * 0.25;
    gl_FragColor = vec4(c, 1.0);
}
