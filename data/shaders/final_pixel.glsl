/* Final pass: tone-mapped picture plus bloom, the paper grain multiplied in when built with
   PAPER defined (tiled in window pixels, so the grain does not stretch with the picture), then
   gamma. The chain keeps one build with the grain and one without instead of a uniform: a
   software renderer runs both sides of a branch, so a switch would read the grain for every
   frame. Every input is at least 0, so only the top needs clamping before the power. */
uniform sampler2D tonemappedTexture;
uniform sampler2D bloomTexture;
#ifdef PAPER
uniform sampler2D paperTexture;
uniform float paperInvSize;
#endif
uniform float invGamma;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(tonemappedTexture, uv).rgb + 1.6 * texture2D(bloomTexture, uv).rgb;
#ifdef PAPER
    c *= texture2D(paperTexture, gl_FragCoord.xy * paperInvSize).rgb;
#endif
    gl_FragColor = vec4(pow(min(c, 1.0), vec3(invGamma)), 1.0);
}
