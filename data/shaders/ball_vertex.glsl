/* Balls: the full-screen quad through the fixed-function matrices; its texture coordinate (the
   screen position in height units, y down) is handed on. */
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
