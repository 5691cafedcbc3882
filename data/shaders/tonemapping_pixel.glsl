/* HDR scene to displayable colour. Below 1 the picture is kept as drawn (white paper stays
   white); above 1 the colour is scaled back into range with its hue kept and bleaches toward
   white as it gets brighter, while the excess brightness goes to alpha, where the bloom passes
   pick it up, so highlights glow instead of clipping flat. */
uniform sampler2D tex;
void main()
{
    vec3 c = max(texture2D(tex, gl_TexCoord[0].st).rgb, 0.0);
    float peak = max(max(c.r, c.g), c.b);
    float over = max(peak - 1.0, 0.0);
    vec3 inRange = c * (1.0 / (over + 1.0));
    gl_FragColor = vec4(mix(inRange, vec3(1.0), min(over * 0.25, 0.6)), min(over * (1.0 / 3.0), 1.0));
}
