/* Orange glow: five points seen from the camera light a hexagon pattern from within, warm on
   dark. Each point spreads a field that falls off with the square of its distance on screen.
   The camera backs away from 1 to 10000 units within four beats, almost linearly; seen at the
   true distance everything would be gone in the first frame of it, so the picture compresses
   the distance to 1 + (depth - 1) / 1250: the points and the pattern shrink steadily towards
   the centre over the whole pull-back, to an eighth of their size, and fade as they go. A point's strength is the magnitude of its intensity over its depth (the
   intensity is depth-weighted from beat 8 on), with a small floor so that the glow breathes
   rather than vanishes when the intensity crosses zero around beat 6. The zoom magnifies the
   whole picture; field values above about 1 give colours above 1, which the bloom picks up.
   tex: r = hexagon edges, g = distance from the cell centre, b = a value per cell.
   grain: fine grain, mipmapped, so it stays calm in the distance. */
uniform sampler2D tex;
uniform sampler2D grain;
uniform vec3 pos[5];
uniform float intensity[5];
uniform float localTime;
uniform float env;
uniform float zoom;

/* The pattern's tile is 12 x 4 sqrt(3) hexagon edges stretched to a square picture; an edge of
   0.08 plane units restores the hexagons' true shape. */
const vec2 hexTile = vec2(1.0 / 0.96, 1.0 / 0.55426);

void main()
{
    vec2 q = gl_TexCoord[0].st / zoom;
    q.y = -q.y;

    float field = 0.0;
    float far = 0.0;
    for (int i = 0; i < 5; ++i) {
        float depth = max(-pos[i].z, 0.05);
        float seen = 1.0 + max(depth - 1.0, 0.0) * 0.0008;
        vec2 d = q - pos[i].xy / seen;
        float w = abs(intensity[i]) / max(depth, 1.0) + 0.6;
        field += 0.0022 * w / (seen * seen * dot(d, d) + 0.0004 * seen);
        far += seen;
    }
    far *= 0.2;
    field = min(field, 12.0) / far;

    /* The plane sits half a unit behind the points and recedes with them. */
    vec2 plane = q * (far + 0.5) + vec2(0.013, 0.007) * localTime;
    vec3 hex = texture2D(tex, plane * hexTile).rgb;
    float g = texture2D(grain, plane * 1.7).r;
    far = 1.0 / far;

    float pulse = 0.55 + 0.45 * env;
    float cellGlow = hex.b * hex.b * (0.05 + 0.25 * env);
    float light = hex.r * (0.10 + 0.9 * field) * pulse + (1.0 - hex.g) * field * 0.06 + cellGlow * field;

    vec3 orange = vec3(1.0, 0.42, 0.07);
    vec3 core = vec3(1.0, 0.78, 0.45);
    vec3 c = orange * (field * 0.45 + light * far) + core * field * field * 0.035;
    c += vec3(0.035, 0.014, 0.004) * far;
    c *= 0.8 + 0.4 * g;

    /* The corners darken: the glow sits on a dark ground. */
    vec2 s = gl_TexCoord[0].st;
    c *= 1.0 - 0.35 * dot(s, s) * 0.25;
    gl_FragColor = vec4(c, 1.0);
}
