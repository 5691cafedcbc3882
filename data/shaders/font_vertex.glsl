/* Bitmap-font glyphs: atlas coordinates and the vertex colour pass through; the fill pattern is
   tiled in scene units so that it runs on across the letters of a word. */
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = vec4(gl_Vertex.xy * 1.7, 0.0, 1.0);
}
