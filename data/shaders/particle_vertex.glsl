/* Particle sprites: the corners come already projected; the colour and the sprite's texture
   coordinate are handed on. */
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
