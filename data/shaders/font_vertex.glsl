/* Bitmap-font glyphs, one quad each for the rim and the letter: the rim's atlas coordinates,
   the letter's (which run past its cell where the rim reaches beyond the letter), the letter's
   cell in the atlas and the vertex colour pass through; the fill pattern is tiled in scene units
   so that it runs on across the letters of a word. */
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = vec4(gl_Vertex.xy * 1.7, 0.0, 1.0);
    gl_TexCoord[2] = gl_MultiTexCoord1;
    gl_TexCoord[3] = gl_MultiTexCoord2;
}
