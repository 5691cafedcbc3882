/* Flat colour pass: fixed-function matrices, the vertex colour handed on unclamped. */
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
}
