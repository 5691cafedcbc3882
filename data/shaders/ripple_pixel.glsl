/* A ripple's dark rings as a function of the distance r from its centre: piecewise linear in r,
   0 at the outer edge, the full strength at the ring's radius, then 0.3, 0.1 and 0 of it at the
   inner knots. Each of the four pieces rises from 0 to 1 between its knots,
   t = clamp((r - low) * inverseLength, 0, 1), and `steps` holds what each adds to the alpha, so
   the sum is the ramp that bands of quads drew by interpolating their vertex alphas; a piece of
   no length has low < 0 and counts whole. low, inverseLength and steps are texture coordinates
   1 to 3, so that the program has no uniforms and the ripples share it. Black, by its alpha,
   over the page. */
void main()
{
    vec4 low = gl_TexCoord[1];
    vec4 inverseLength = gl_TexCoord[2];
    vec4 steps = gl_TexCoord[3];
    float r = length(gl_TexCoord[0].xy);
    vec4 t = clamp((vec4(r) - low) * inverseLength, 0.0, 1.0);
    gl_FragColor = vec4(0.0, 0.0, 0.0, dot(steps, t));
}
