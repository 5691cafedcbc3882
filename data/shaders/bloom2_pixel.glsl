/* Second bloom pass: the horizontal half of the separable Gaussian, on the quarter-size picture
   of the first pass (invTexWidth is one of its texels). Same sigma as the vertical half (3
   texels, taps out to 6 texels) so that the glow is round. Linear filtering reads two
   neighbouring texels in one tap: a tap placed between texels a and a + 1 at the ratio of their
   weights returns their weighted sum, so the 13 taps of the kernel take 7. Weights and offsets
   are exp(-i * i / 18) normalised over i = -6..6, merged in the pairs (1, 2), (3, 4), (5, 6). */
uniform sampler2D tex;
uniform float invTexWidth;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 d1 = vec2(1.458430 * invTexWidth, 0.0);
    vec2 d3 = vec2(3.403985 * invTexWidth, 0.0);
    vec2 d5 = vec2(5.351806 * invTexWidth, 0.0);
    vec3 sum = 0.137023 * texture2D(tex, uv).rgb;
    sum += 0.239337 * (texture2D(tex, uv - d1).rgb + texture2D(tex, uv + d1).rgb);
    sum += 0.139440 * (texture2D(tex, uv - d3).rgb + texture2D(tex, uv + d3).rgb);
    sum += 0.052711 * (texture2D(tex, uv - d5).rgb + texture2D(tex, uv + d5).rgb);
    gl_FragColor = vec4(sum, 1.0);
}
