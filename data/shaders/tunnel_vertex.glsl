/* Tunnel skins: the path-space vertex through the fixed-function matrices; the red channel of
   the vertex colour carries the ring's distance index (1 far, 0 at the eye, negative behind). */
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
