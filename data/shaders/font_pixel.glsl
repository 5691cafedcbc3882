/* A glyph and its black rim in one pass. The letter is the atlas's coverage in alpha, tinted by
   the vertex colour and shaded by the fill pattern; its coverage ramp is steepened so that the
   letters stay crisp when the atlas is minified. The rim's coverage is read from a coarser
   mipmap level with a lower threshold, which widens the letter evenly on every side, so the rim
   surrounds each glyph instead of trailing it like a shadow. The quad is the rim's, a little
   larger than the letter's: the letter counts only inside its cell (gl_TexCoord[3] holds the
   cell's corners), where its own coordinates (gl_TexCoord[2]) fall.
   The letter over the black rim over the page is one colour over the page: with blending by the
   source alpha, alpha 1 - (1 - rim)(1 - letter) and colour letter colour * letter / alpha. */
uniform sampler2D tex;
uniform sampler2D fill;
void main()
{
    vec2 st = gl_TexCoord[2].st;
    vec4 cell = gl_TexCoord[3];
    float inside = step(cell.x, st.x) * step(st.x, cell.z) * step(cell.y, st.y) * step(st.y, cell.w);
    vec4 glyph = texture2D(tex, st);
    float halo = texture2D(tex, gl_TexCoord[0].st, 1.5).a;
    float rim = smoothstep(0.02, 0.35, halo);
    float letter = gl_Color.a * smoothstep(0.2, 0.8, glyph.a) * inside;
    vec3 pattern = texture2D(fill, gl_TexCoord[1].st).rgb;
    float shade = 0.75 + 0.25 * dot(pattern, vec3(0.299, 0.587, 0.114));
    float alpha = 1.0 - (1.0 - rim) * (1.0 - letter);
    gl_FragColor = vec4(gl_Color.rgb * glyph.rgb * shade * (letter / max(alpha, 1e-6)), alpha);
}
