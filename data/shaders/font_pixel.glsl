/* A glyph is the atlas's coverage in alpha, tinted by the vertex colour and shaded by the fill
   pattern. The coverage ramp is steepened so that the letters stay crisp when the atlas is
   minified. The black outline pass uses the same program: for it the coverage is read from a
   coarser mipmap level with a lower threshold, which widens the letter evenly on every side,
   so the rim surrounds each glyph instead of trailing it like a shadow. */
uniform sampler2D tex;
uniform sampler2D fill;
void main()
{
    vec4 glyph = texture2D(tex, gl_TexCoord[0].st);
    float outline = 1.0 - step(0.001, dot(gl_Color.rgb, vec3(1.0)));
    float halo = texture2D(tex, gl_TexCoord[0].st, 1.5).a;
    float coverage = mix(smoothstep(0.2, 0.8, glyph.a), smoothstep(0.02, 0.35, halo), outline);
    vec3 pattern = texture2D(fill, gl_TexCoord[1].st).rgb;
    float shade = 0.75 + 0.25 * dot(pattern, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(gl_Color.rgb * glyph.rgb * shade, gl_Color.a * coverage);
}
