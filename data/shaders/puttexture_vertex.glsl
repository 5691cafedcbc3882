/* Textured cut-outs: fixed-function matrices, the picture coordinates and the vertex colour
   (the tint) handed on. */
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
