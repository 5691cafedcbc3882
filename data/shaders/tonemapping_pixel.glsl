/* HDR scene to displayable colour. Below 1 the picture is kept as drawn (white paper stays
   white); above 1 the colour is scaled back into range with its hue kept and bleaches toward
   white as it gets brighter, while the excess brightness goes to alpha, where the bloom passes
   pick it up, so highlights glow instead of clipping flat. */
uniform sampler2D tex;
void main()
{
    vec3 c = max(texture2D(tex, gl_TexCoord[0].st).rgb, vec3(0.0));
    float peak = max(max(c.r, c.g), c.b);
    vec3 inRange = c / max(peak, 1.0);
    float bleach = clamp((peak - 1.0) * 0.25, 0.0, 0.6);
    vec3 mapped = mix(inRange, vec3(1.0), bleach);
    float excess = clamp((peak - 1.0) / 3.0, 0.0, 1.0);
    gl_FragColor = vec4(mapped, excess);
}
