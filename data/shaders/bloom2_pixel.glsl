/* Second bloom pass: the horizontal half of the separable Gaussian, on the quarter-size picture
   of the first pass (invTexWidth is one of its texels). Same sigma as the vertical half (3
   texels) so that the glow is round. */
uniform sampler2D tex;
uniform float invTexWidth;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int i = -6; i <= 6; ++i) {
        float w = exp(-float(i * i) / 18.0);
        sum += w * texture2D(tex, uv + vec2(float(i) * invTexWidth, 0.0)).rgb;
        total += w;
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
