/* A ripple's cover: fixed-function matrices, the position around the ripple's centre and the
   ripple's three vectors of knots (texture coordinates 1 to 3, the same at every vertex) handed
   on. */
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_Vertex;
    gl_TexCoord[1] = gl_MultiTexCoord1;
    gl_TexCoord[2] = gl_MultiTexCoord2;
    gl_TexCoord[3] = gl_MultiTexCoord3;
}
