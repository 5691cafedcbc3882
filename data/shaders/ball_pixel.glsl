/* Balls: eight soft lit spheres in pastel hues on a dark ground, ray-cast from a camera at the
   origin looking down -z (the positions arrive in camera space, about 2 units in front of it).
   Each sphere's radius grows a little with its intensity; the nearest hit is lit by a key light
   from the upper left with a soft wrap, a specular highlight bright enough to bloom and a rim of
   its own colour. Every ball also spreads a faint halo of its colour, which the bloom widens.
   Once the final logo arrives (progression past 0.57) the balls dim a little beneath it.
   BALLS is the number of balls in the arrays: the program draws the screen in tiles, each with
   only the balls whose halo or sphere reaches it (a halo is below 6e-6 of its colour beyond
   that reach, which a half-float picture of this ground cannot hold), and one build of this
   text per count. */
#ifndef BALLS
#define BALLS 8
#endif
#if BALLS > 0
uniform vec4 col[BALLS];
uniform vec3 pos[BALLS];
uniform float intensity[BALLS];
#endif
uniform float localTime;
uniform float progression;

void main()
{
    vec2 s = gl_TexCoord[0].st;
    vec3 dir = normalize(vec3(s.x, -s.y, -1.6));

    vec3 ground = mix(vec3(0.045, 0.04, 0.06), vec3(0.008, 0.008, 0.014), clamp(length(s) * 0.6, 0.0, 1.0));
    ground += vec3(0.01, 0.008, 0.012) * (0.5 + 0.5 * sin(localTime * 0.4 + s.y * 2.0));

    /* The loop only finds the nearest sphere; it is lit once after it. A software renderer
       runs both sides of a branch for every pixel, so lighting inside the loop would cost eight
       times over. */
    vec3 halo = vec3(0.0);
    float nearest = 1.0e6;
    vec3 centre = vec3(0.0);
    vec3 colour = vec3(0.0);
    float weight = 0.0;
    float coverage = 0.0;
#if BALLS > 0
    for (int i = 0; i < BALLS; ++i) {
        vec3 o = pos[i];
        float r = 0.2 + 0.08 * intensity[i];
        float t = dot(dir, o);
        float h2 = dot(o, o) - t * t;
        halo += col[i].rgb * (0.10 + 0.12 * intensity[i]) * exp(-h2 / (r * r) * 0.9);
        float hit = t - sqrt(max(r * r - h2, 0.0));
        bool closer = t > 0.0 && h2 < r * r && hit < nearest;
        nearest = closer ? hit : nearest;
        centre = closer ? o : centre;
        colour = closer ? col[i].rgb : colour;
        weight = closer ? intensity[i] : weight;
        /* A one-pixel soft edge: the distance to the silhouette in screen units. */
        coverage = closer ? clamp((r - sqrt(h2)) / t * 400.0, 0.0, 1.0) : coverage;
    }
#endif
    vec3 light = normalize(vec3(-0.55, 0.65, 0.55));
    vec3 n = normalize(dir * nearest - centre);
    float diffuse = max(dot(n, light) * 0.8 + 0.2, 0.0);
    float specular = pow(max(dot(reflect(dir, n), light), 0.0), 24.0);
    float rim = pow(1.0 - max(-dot(n, dir), 0.0), 3.0);
    /* The hues are muted (saturation 0.4); a little white makes them pastel. */
    vec3 base = mix(colour, vec3(1.0), 0.22) * (0.6 + 0.5 * weight);
    vec3 hitColour = base * (0.12 + 1.1 * diffuse) + vec3(1.6) * specular + colour * rim * 0.6;
    vec3 c = mix(ground + halo, hitColour, coverage);
    c *= 1.0 - 0.3 * smoothstep(0.57, 0.7, progression);
    gl_FragColor = vec4(c, 1.0);
}
