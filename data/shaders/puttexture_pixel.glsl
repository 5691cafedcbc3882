/* Four pictures blended by their amounts (a cross-fade when two are non-zero), tinted by the
   vertex colour. The pictures are white figures in the alpha channel; the alpha ramp is
   steepened so that a figure stays a crisp cut-out when its picture is minified or magnified.
   A picture whose amount is 0 is not sampled: the amounts are uniforms, so every pixel of a
   figure takes the same branches, and a software renderer saves three filtered lookups. */
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform float amountTex0;
uniform float amountTex1;
uniform float amountTex2;
uniform float amountTex3;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 c = vec4(0.0);
    if (amountTex0 != 0.0) c += amountTex0 * texture2D(tex0, uv);
    if (amountTex1 != 0.0) c += amountTex1 * texture2D(tex1, uv);
    if (amountTex2 != 0.0) c += amountTex2 * texture2D(tex2, uv);
    if (amountTex3 != 0.0) c += amountTex3 * texture2D(tex3, uv);
    gl_FragColor = vec4(gl_Color.rgb * c.rgb, gl_Color.a * smoothstep(0.15, 0.85, c.a));
}
