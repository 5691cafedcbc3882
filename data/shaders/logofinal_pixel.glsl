/* Final logo: the picture tinted by the vertex colour; components above 1 reach the scene
   target so that the bloom makes the letters glow. */
uniform sampler2D tex;
void main()
{
    gl_FragColor = texture2D(tex, gl_TexCoord[0].st) * gl_Color;
}
