/* Final pass: tone-mapped picture plus bloom, the paper grain multiplied in when built with
   PAPER defined (tiled in window pixels, so the grain does not stretch with the picture), then
   gamma, left out when built with SAME_GAMMA defined (a display of the gamma the picture was
   drawn for). The chain builds what a frame needs instead of switching on uniforms: a software
   renderer runs both sides of a branch, so a switch would read the grain and take the power
   for every frame. Every input is at least 0, so only the top needs clamping before the power. */
uniform sampler2D tonemappedTexture;
uniform sampler2D bloomTexture;
#ifdef PAPER
uniform sampler2D paperTexture;
uniform float paperInvSize;
#endif
#ifndef SAME_GAMMA
uniform float invGamma;
#endif
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(tonemappedTexture, uv).rgb + 1.6 * texture2D(bloomTexture, uv).rgb;
#ifdef PAPER
    c *= texture2D(paperTexture, gl_FragCoord.xy * paperInvSize).rgb;
#endif
#ifdef SAME_GAMMA
    gl_FragColor = vec4(min(c, 1.0), 1.0);
#else
    gl_FragColor = vec4(pow(min(c, 1.0), vec3(invGamma)), 1.0);
#endif
}
