/* Final pass: tone-mapped picture plus bloom, the paper grain multiplied in when an effect asks
   for it (tiled in window pixels, so the grain does not stretch with the picture), then gamma.
   The grain is read whether or not it is used: a software renderer runs both sides of a branch
   anyway, and a select costs less than a masked branch. Every input is at least 0, so only the
   top needs clamping before the power. */
uniform sampler2D tonemappedTexture;
uniform sampler2D bloomTexture;
uniform sampler2D paperTexture;
uniform float paperInvSize;
uniform float invGamma;
uniform bool paper;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(tonemappedTexture, uv).rgb + 1.6 * texture2D(bloomTexture, uv).rgb;
    vec3 grain = texture2D(paperTexture, gl_FragCoord.xy * paperInvSize).rgb;
    c *= paper ? grain : vec3(1.0);
    gl_FragColor = vec4(pow(min(c, 1.0), vec3(invGamma)), 1.0);
}
