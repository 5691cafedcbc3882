/* Writes the interpolated vertex colour as it is; values above 1 stay for the bloom. */
void main()
{
    gl_FragColor = gl_Color;
}
