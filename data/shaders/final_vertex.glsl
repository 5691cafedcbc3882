/* Full-screen quad of the final pass, drawn into the picture rectangle of the window. */
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
