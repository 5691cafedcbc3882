/* A glyph is the atlas's coverage in alpha, tinted by the vertex colour and shaded by the fill
   pattern. The coverage ramp is steepened so that the letters stay crisp when the atlas is
   minified; the black outline pass uses the same program, and a black tint stays black. */
uniform sampler2D tex;
uniform sampler2D fill;
void main()
{
    vec4 glyph = texture2D(tex, gl_TexCoord[0].st);
    float coverage = smoothstep(0.2, 0.8, glyph.a);
    vec3 pattern = texture2D(fill, gl_TexCoord[1].st).rgb;
    float shade = 0.75 + 0.25 * dot(pattern, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(gl_Color.rgb * glyph.rgb * shade, gl_Color.a * coverage);
}
