/* Orange glow: the full-screen quad through the fixed-function matrices. Everything in the
   picture that does not depend on the pixel is worked out here, once a corner rather than once
   a pixel, and handed on: the screen position in plane units, the pattern coordinates (both
   linear in the position, so interpolating them is exact), and for each point its place on
   screen, its strength and its spread. */
uniform vec3 pos[5];
uniform float intensity[5];
uniform float localTime;
uniform float zoom;

varying vec4 screen;   /* xy: the zoomed position, y up; zw: the texture coordinate as given */
varying vec4 pattern;  /* xy: on the hexagon tile; zw: on the grain */
varying vec2 depthScale; /* x: the mean compressed depth; y: its inverse */
varying vec4 point[5]; /* xy: the point on screen; z: its strength; w: its spread */

/* The pattern's tile is 12 x 4 sqrt(3) hexagon edges stretched to a square picture; an edge of
   0.08 plane units restores the hexagons' true shape. */
const vec2 hexTile = vec2(1.0 / 0.96, 1.0 / 0.55426);

void main()
{
    gl_Position = ftransform();
    vec2 s = gl_MultiTexCoord0.st;
    vec2 q = vec2(s.x, -s.y) / zoom;

    float far = 0.0;
    for (int i = 0; i < 5; ++i) {
        float depth = max(-pos[i].z, 0.05);
        float seen = 1.0 + max(depth - 1.0, 0.0) * 0.0008;
        float w = abs(intensity[i]) / max(depth, 1.0) + 0.6;
        /* 0.0022 w / (seen^2 |d|^2 + 0.0004 seen) with seen^2 taken out of the sum. */
        point[i] = vec4(pos[i].xy / seen, 0.0022 * w / (seen * seen), 0.0004 / seen);
        far += seen;
    }
    far *= 0.2;

    /* The plane sits half a unit behind the points and recedes with them. */
    vec2 plane = q * (far + 0.5) + vec2(0.013, 0.007) * localTime;
    screen = vec4(q, s);
    pattern = vec4(plane * hexTile, plane * 1.7);
    depthScale = vec2(far, 1.0 / far);
}
