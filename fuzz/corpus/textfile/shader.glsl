/* Final pass: tone-mapped picture plus bloom, the paper grain multiplied in when an effect asks
   for it (tiled in window pixels, so the grain does not stretch with the picture), then gamma. */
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
    if (paper) {
        vec3 grain = texture2D(paperTexture, gl_FragCoord.xy * paperInvSize).rgb;
        c *= grain;
    }
    c = pow(clamp(c, 0.0, 1.0), vec3(invGamma));
    gl_FragColor = vec4(c, 1.0);
}
