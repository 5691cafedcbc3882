/* Final logo: the quad through the fixed-function matrices, its texture coordinate and its
   colour (brighter than white, alpha the fade-in) handed on unclamped. */
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
}
