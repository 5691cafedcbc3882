/* Full-screen quad of the tone-mapping pass. */
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
